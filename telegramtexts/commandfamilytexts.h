// commandfamilytexts.h — the text decoders of the command families, one file each, listed by the translator.
#pragma once

#include "telegramtexts/commandtext.h"

// Outputs, light scenes and motors.
void DecodeTwoOutputValuesText(const CommandInput& in, TextBuffer& out);     // 0x01
void DecodeAssignmentText(const CommandInput& in, TextBuffer& out);          // 0x02
void DecodeOutputBrightnessText(const CommandInput& in, TextBuffer& out);    // 0x03, 0x04, 0x05, 0x23
void DecodeOutputSelectionText(const CommandInput& in, TextBuffer& out);     // 0x06
void DecodeNumberedValueText(const CommandInput& in, TextBuffer& out);       // 0x0E, 0x0F
void DecodeLightSceneText(const CommandInput& in, TextBuffer& out);          // 0x10
void DecodeRelayTimerText(const CommandInput& in, TextBuffer& out);          // 0x14
void DecodeMotorPositionText(const CommandInput& in, TextBuffer& out);       // 0x1A
void DecodeMotorCommandText(const CommandInput& in, TextBuffer& out);        // 0x24

// DALI.
void DecodeDaliTunnelText(const CommandInput& in, TextBuffer& out);          // 0x20
void DecodeDaliCommandText(const CommandInput& in, TextBuffer& out);         // 0x21

// Keys, key tables, locks, timed commands, LEDs, regulators and peripherals.
void DecodeSlotModesText(const CommandInput& in, TextBuffer& out);           // 0x07
void DecodeDelayedKeyText(const CommandInput& in, TextBuffer& out);          // 0x08, 0x1B, 0x1C, 0x1D
void DecodeTimedCommandText(const CommandInput& in, TextBuffer& out);        // 0x09, 0x0A, 0x0B
void DecodeKeyPatternText(const CommandInput& in, TextBuffer& out);          // 0x0C, 0x0D, 0x11, 0x13, 0x15, 0x19
void DecodeKeyTableReferenceText(const CommandInput& in, TextBuffer& out);   // 0x12
void DecodeLedText(const CommandInput& in, TextBuffer& out);                 // 0x16
void DecodeKeyTablesText(const CommandInput& in, TextBuffer& out);           // 0x17
void DecodeLedStatesText(const CommandInput& in, TextBuffer& out);           // 0x18
void DecodeRegulatorText(const CommandInput& in, TextBuffer& out);           // 0x1E
void DecodePeripheralText(const CommandInput& in, TextBuffer& out);          // 0x1F
void DecodeKeyEventText(const CommandInput& in, TextBuffer& out);            // 0x69

// Answers, values and status reports.
void DecodeAcknowledgementText(const CommandInput& in, TextBuffer& out);     // 0x00
void DecodeBusDateTimeText(const CommandInput& in, TextBuffer& out);         // 0x22
void DecodeStatusValueText(const CommandInput& in, TextBuffer& out);         // 0x28
void DecodeCountedValueText(const CommandInput& in, TextBuffer& out);        // 0x29, 0x2A
void DecodeThresholdText(const CommandInput& in, TextBuffer& out);           // 0x2B, 0x2C
void DecodeRegisterValueText(const CommandInput& in, TextBuffer& out);       // 0x30 .. 0x3F
void DecodeVariableValueText(const CommandInput& in, TextBuffer& out);       // 0x40 .. 0x4B
void DecodeBroadcastValueText(const CommandInput& in, TextBuffer& out);      // 0x50 .. 0x57
void DecodeDeviceGroupText(const CommandInput& in, TextBuffer& out);         // 0x64
void DecodeIdentityText(const CommandInput& in, TextBuffer& out);            // 0x67
void DecodeStatusMessageText(const CommandInput& in, TextBuffer& out);       // 0x68

// Programming, couplers and the system.
void DecodeServerMessageText(const CommandInput& in, TextBuffer& out);       // 0x6D
void DecodeModuleStatusText(const CommandInput& in, TextBuffer& out);        // 0x6E
void DecodeSegmentBroadcastText(const CommandInput& in, TextBuffer& out);    // 0x70
void DecodeModuleServiceText(const CommandInput& in, TextBuffer& out);       // 0x76, 0x7C
void DecodeProgrammingText(const CommandInput& in, TextBuffer& out);         // 0x78
void DecodeProgrammingStepText(const CommandInput& in, TextBuffer& out);     // 0x79, 0x7A, 0x7B
void DecodeInterfaceText(const CommandInput& in, TextBuffer& out);           // 0x7E, 0x7F
void DecodeCouplerText(const CommandInput& in, TextBuffer& out);             // 0xFE
void DecodeEmptyCommandText(const CommandInput& in, TextBuffer& out);        // 0xFF

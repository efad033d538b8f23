// commontexts.h — the numbers of the language texts that common/ alone uses, named after their
// English wording (its tests may use them too); a text that another room starts to use moves to
// common/textnumbers.h.
#pragma once

namespace Text {

// Gives names to the numbers under which language texts are looked up, so code can ask for a text
// without a bare number. The value is what selects the text: a changed number still compiles but
// shows another wording. The constants stand in ascending order, with gaps between them. Some also
// serve as the start of a run, where the following numbers are reached by counting and have no
// name of their own.
inline constexpr int kReserved = 81;
inline constexpr int kIPortDevice = 84;
inline constexpr int kNetworkConnection = 85;
inline constexpr int kUSBAdapter = 86;
inline constexpr int kFiles = 87;
inline constexpr int kGatewayLogin = 89;
inline constexpr int kSecureLogin = 90;
inline constexpr int kProgramError = 91;
inline constexpr int kOutOfMemory = 93;
inline constexpr int kProgramErrorIn = 96;
inline constexpr int kInternalError = 97;
inline constexpr int kUnknownError = 98;
inline constexpr int kNoAnswerFromModule = 99;
inline constexpr int kGatewayAsksForPlainPasswordIt = 108;
inline constexpr int kNoAnswerAfterAllRepeats = 112;
inline constexpr int kDeviceDataCannotBeReadWith = 116;
inline constexpr int kSensorDetected = 117;
inline constexpr int kModuleReportsTeachIn = 120;
inline constexpr int kGatewayRefusedKeyOfSecureLink = 122;
inline constexpr int kDataInvalidInModule = 123;
inline constexpr int kIPortDeviceNotFound = 129;
inline constexpr int kNetworkNotAvailable = 139;
inline constexpr int kConnectionRefusedBy = 142;
inline constexpr int kNetworkSocketAddressCannotBeReused = 143;
inline constexpr int kConnectionToGatewayFailed = 152;
inline constexpr int kNoAnswerInTime = 155;
inline constexpr int kGatewayAddressNotFound = 159;
inline constexpr int kGatewayInUseByAnotherProgram = 160;
inline constexpr int kPortUnusableDefaultPortKept = 173;
inline constexpr int kReadingLineSettingsOfUSBAdapter = 174;
inline constexpr int kUSBAdapterCouldNotBeOpened = 178;
inline constexpr int kFileNotFound = 182;
inline constexpr int kStateOfUSBAdapterCouldNot = 184;
inline constexpr int kFileCouldNotBeWritten = 189;
inline constexpr int kFolderCouldNotBeCreated = 190;
inline constexpr int kAccessDenied = 191;
inline constexpr int kDataTooLong = 194;
inline constexpr int kDataTooShort = 195;
inline constexpr int kDataBlockMissing = 196;
inline constexpr int kFileCouldNotBeRenamed = 200;
inline constexpr int kRecordMissing = 201;
inline constexpr int kLoginRejected = 206;
inline constexpr int kKeyExchangeFailed = 216;
// A suffix in these names repeats the text number, so name and value have to change together.
inline constexpr int kSecurityError_232 = 232;
// The suffix keeps this name apart from kKeyExchangeFailed, which is text 216.
inline constexpr int kKeyExchangeFailed_234 = 234;
inline constexpr int kCodeHoldsCharacterThatIsNot = 329;
inline constexpr int kAllowedAre = 330;
inline constexpr int kThreshold_340 = 340;
inline constexpr int kDoubleId = 410;
inline constexpr int kReadingFromUSBAdapterFailed = 411;
inline constexpr int kWritingToUSBAdapterFailed = 412;
inline constexpr int kVariable_545 = 545;
inline constexpr int kCounter_599 = 599;
inline constexpr int kMeter_600 = 600;
// First text of a run: GetAckCodeText adds the distance from code 2, so codes 2 to 17 use texts
// 903 to 918, and code 5 gives 903 + 5 - 2 = 906. Moving this number moves all sixteen texts.
inline constexpr int kDone = 903;
// Start of the run for codes 20 to 22, texts 919 to 921. It follows directly on the run of kDone,
// so a longer run there would reach into these texts.
inline constexpr int kAcknowledged = 919;
// Codes 200 and 201 use this text and 923.
inline constexpr int kProgrammingStarted = 922;
// Codes 204 to 206 use texts 924 to 926; code 206 gives 924 + 2 = 926.
inline constexpr int kProgrammingAborted = 924;
// A run of a single text, for code 240 alone. It closes the block of acknowledgement texts from
// 903 to 927, which has no gap although the codes do.
inline constexpr int kLoginNeeded = 927;
inline constexpr int kBeep = 1096;
inline constexpr int kShortBeep = 1097;
inline constexpr int kLongBeep = 1098;
inline constexpr int kAlarm = 1099;
inline constexpr int kMelody = 1100;
inline constexpr int kVolume_1101 = 1101;
inline constexpr int kPage_1102 = 1102;
inline constexpr int kBrightness_1103 = 1103;
inline constexpr int kRadioDevice = 1124;
inline constexpr int kRadioSwitch = 1125;
inline constexpr int kRadioSensor = 1126;
inline constexpr int kFileOrFolderDoesNotExist = 1790;
inline constexpr int kPermissionDenied = 1791;
inline constexpr int kDiskIsFull = 1792;
inline constexpr int kDiskIsWriteProtected = 1793;
inline constexpr int kThisIsFolder = 1794;
inline constexpr int kPartOfPathIsNotFolder = 1795;
inline constexpr int kNameIsTooLong = 1796;
inline constexpr int kFileIsInUse = 1797;
inline constexpr int kInputOutputErrorOfDisk = 1798;
inline constexpr int kSystemError = 1823;
inline constexpr int kSceneEntry = 2349;
inline constexpr int kCommandsToAnyElement = 2373;
inline constexpr int kCommandsTo = 2374;
inline constexpr int kFolderTakesNoNewFilesSave = 2387;
inline constexpr int kNoAnswerFromAnywhereInSegment = 2400;
inline constexpr int kAnswersOfWrongLengthNotRead = 2725;
inline constexpr int kGatewayDoesNotReturnRoundTrip = 2727;
inline constexpr int kGatewayOffersOnlyUnencryptedLink = 2728;
inline constexpr int kLinkToBusIsBack = 2729;

}  // namespace Text

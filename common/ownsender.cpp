// ownsender.cpp — the sender the command builders put into every telegram they make.
#include "common/ownsender.h"

#include "common/ownsegment.h"
#include "common/settingsinifile.h"

std::uint8_t OwnBusId()
{
    return static_cast<std::uint8_t>(Settings().vekPlusId.load());
}

FrameSender OwnSender()
{
    return OwnSenderAs(OwnBusId());
}

FrameSender OwnSenderAs(int busId)
{
    return {static_cast<std::uint8_t>(busId), OwnSegmentId()};
}

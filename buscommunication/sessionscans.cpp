// sessionscans.cpp — the bus scans as the session thread calls them; for now each ends at once with the state that follows it.
#include "buscommunication/sessionbase.h"
#include "database/allmoduledata.h"

void SessionBase::SegmentBroadcast()
{
    const bool search = LiveModel().GetFlags(ModelFlag::kSearch) != 0;
    ChangeState(SessionState::kSegmentBroadcast, search ? SessionState::kModuleBroadcast : SessionState::kOnline);
}

void SessionBase::ModuleBroadcast()
{
    const bool read = LiveModel().GetFlags(ModelFlag::kStampOnly) != 0;
    ChangeState(SessionState::kModuleBroadcast, read ? SessionState::kModuleRead : SessionState::kOnline);
}

void SessionBase::ModuleRead()
{
    ChangeState(SessionState::kModuleRead, SessionState::kOnline);
}

void SessionBase::SearchSegmentModules()
{
    ChangeState(SessionState::kSearchSegmentModules, SessionState::kOnline);
}

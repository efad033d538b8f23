// buslinkfixture.cpp — the bus side each online test starts from and leaves behind.
#include "tests/support/buslinkfixture.h"

#include <cstdlib>

#include "buscommunication/busconnection.h"
#include "common/ownsegment.h"
#include "common/settingsinifile.h"
#include "database/allmoduledata.h"
#include "tests/support/languagefixture.h"
#include "tests/support/sessionsupport.h"

void BusLinkTest::SetUp()
{
    UseFixtureLanguageTexts();
    Settings().vekPlusId = kLinkOwnId;
    LiveModel().Clear();
    SetOwnSegmentId(0);
    ResetBusSide();
    SetReconnectTimerHooks({[](double) {}, [] {}});
}

void BusLinkTest::TearDown()
{
    DisconnectBus();
    SetSessionFactory({});
    SetReconnectTimerHooks({});
    unsetenv("KIV_SERIAL_BY_ID");
    ResetBusSide();
}

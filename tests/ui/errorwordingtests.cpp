// errorwordingtests.cpp — the shipped wording of every bus, network and login error says what its code means, in English and German.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/errormessage.h"
#include "common/languagefile.h"
#include "common/languagetext.h"

namespace {

// Checks error details against a table of expected phrases, once with the English and once with
// the German texts loaded. The fixture loads the texts before the body runs and clears them
// afterwards; both calls work on program-wide state, so a message has to be built between them.
// For each table row the body builds an ErrorMessage and searches its detail for the phrase of the
// current language and for the place the row passes in.
const std::filesystem::path kShippedTexts = KIV_RESOURCES_DIR;

// The three strings are handed to std::string::find, so none may be null, and a phrase counts only
// when it matches exactly, including case and the bytes of the umlauts.
struct Wording {
    int category;
    // Unique only together with the category: 1027 stands in the table under both
    // kConnectionCategory and kAdapterCategory.
    int code;
    const char* extra;   // what the poster adds: where it happened
    const char* english; // a word the English detail must hold
    const char* german;  // the same for German
};

// What each code means where the program posts it, and the word that must say so.
constexpr Wording kWordings[] = {
    {kSessionCategory, 211, "", "plain password", "einfachen Passwort"},
    {kSessionCategory, 212, "", "refused the login", "Anmeldung abgelehnt"},
    {kSessionCategory, 213, "", "bus disconnected", "Bus getrennt"},
    {kSessionCategory, 214, "", "bus connected", "Bus verbunden"},
    {kSessionCategory, 215, "S3 M7", "No answer after all repeats", "Keine Antwort nach allen Wiederholungen"},
    {kSessionCategory, 216, "M7", "not supported", "nicht unterstützt"},
    {kSessionCategory, 217, "M7", "Double id", "Doppelte Id"},
    {kSessionCategory, 218, "M7 -> WXK", "cannot be read", "nicht lesbar"},
    {kSessionCategory, 220, "M7 KXK", "Sensor", "Sensor"},
    {kSessionCategory, 221, "M7 : key 1", "Comment store", "Kommentarspeicher"},
    {kSessionCategory, 225, "", "refused the key", "Schlüssel der sicheren Verbindung abgelehnt"},
    {kSessionCategory, 228, "M7", "60 Hz", "60-Hz"},
    {kConnectionCategory, 1013, "", "socket could not be created", "Socket konnte nicht angelegt"},
    {kConnectionCategory, 1014, "127.0.0.1:4711", "Connection refused by", "Verbindung abgelehnt"},
    {kConnectionCategory, 1017, "", "Receiving", "Empfang"},
    {kConnectionCategory, 1019, "", "closed the connection", "Verbindung beendet"},
    {kConnectionCategory, 1021, "", "Sending", "Senden"},
    {kConnectionCategory, 1024, "gw:4711", "Connection to the gateway failed", "Verbindung zum Gateway fehlgeschlagen"},
    {kConnectionCategory, 1025, "gw:4711", "could not start", "konnte nicht beginnen"},
    {kConnectionCategory, 1027, "", "No answer in time", "Keine Antwort"},
    {kConnectionCategory, 1028, "", "too long", "zu lang"},
    {kConnectionCategory, 1029, "", "No gateway address", "Keine Gateway-Adresse"},
    {kConnectionCategory, 1031, "nowhere:4711", "not found", "nicht gefunden"},
    {kConnectionCategory, 1039, "", "did not answer the login in time", "angenommen; auf die Anmeldung hat es nicht rechtzeitig geantwortet"},
    {kConnectionCategory, 1041, "", "stopped answering: the connection is lost", "antwortet nicht mehr: die Verbindung ist verloren"},
    {kConnectionCategory, 1173, "", "Port unusable", "Port unbrauchbar"},
    {kAdapterCategory, 1027, "", "No answer in time", "Keine Antwort"},
    {kAdapterCategory, 1121, "", "line settings", "Leitungseinstellungen"},
    {kAdapterCategory, 1129, "", "could not be opened", "nicht geöffnet werden"},
    {kAdapterCategory, 1136, "", "Reading from the USB adapter", "Lesen vom USB-Adapter"},
    {kAdapterCategory, 1137, "", "State of the USB adapter", "Zustand des USB-Adapters"},
    {kAdapterCategory, 1141, "", "not open for reading", "zum Lesen nicht geöffnet"},
    {kAdapterCategory, 1143, "", "Writing to the USB adapter", "Schreiben zum USB-Adapter"},
    {kAdapterCategory, 1146, "", "not open for writing", "zum Schreiben nicht geöffnet"},
    {kLoginCategory, 2019, "", "login challenge", "Anmeldeaufforderung"},
    {kSecurityCategory, 3016, "", "key value of the gateway", "Schlüsselwert des Gateways"},
    {kSecurityCategory, 3017, "", "Settings/Program settings", "Einstellungen/Programmeinstellungen"},
    {kSecurityCategory, 3023, "", "too long to encrypt", "zu lang zum Verschlüsseln"},
    {kSecurityCategory, 3024, "", "too long to decrypt", "zu lang zum Entschlüsseln"},
};

class ErrorWording : public ::testing::TestWithParam<const char*> {
protected:
    // A failed load is fatal here, so googletest skips the body instead of reporting row after
    // row; TearDown still runs.
    void SetUp() override { ASSERT_TRUE(LoadLanguageTexts(GetParam(), kShippedTexts).loaded); }
    void TearDown() override { ClearLanguageText(); }
};

}  // namespace

TEST_P(ErrorWording, EachCodeReadsAsWhatItMeansAndNamesWhereItHappened)
{
    // GetParam() is a const char*, so it is wrapped in a std::string to compare the characters,
    // not the pointers. Whatever is not ENG reads the German column: a third language in the list
    // below needs a column and a choice of its own.
    const bool english = std::string(GetParam()) == "ENG";
    for (const Wording& w : kWordings) {
        // The checks below are EXPECT, so one run reports all failing rows; this trace is what
        // tells them apart.
        SCOPED_TRACE(testing::Message() << w.category << "/" << w.code);
        const ErrorMessage message(kInformation, w.category, w.code, w.extra, 0);
        const std::string& detail = message.Detail();
        EXPECT_NE(detail.find(english ? w.english : w.german), std::string::npos) << detail;
        // An empty extra is found at position 0, so this check only bites in rows that name a
        // place, such as 215 with "S3 M7".
        EXPECT_NE(detail.find(w.extra), std::string::npos) << "the place is lost: " << detail;
    }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, ErrorWording, ::testing::Values("ENG", "GER"));

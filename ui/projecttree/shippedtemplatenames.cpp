// shippedtemplatenames.cpp — the shipped templates' file names and the texts they show under.
#include "ui/projecttree/shippedtemplatenames.h"

#include "common/languagetext.h"
#include "ui/projecttree/projecttreetexts.h"

namespace {

// Translates both ways between a template's German file stem and its text in the user's language
// by scanning one small table; a name that matches no entry comes back unchanged, so the user's
// own templates pass through.
struct ShippedTemplate {
    const char* fileStem;
    int text;
};

constexpr ShippedTemplate kShippedTemplates[] = {
    {"Lichtschalter", Text::kLightSwitchTemplate},
    {"Jalousie", Text::kBlindTemplate},
    {"Musterkoffer Dimmer", Text::kSampleCaseDimmerTemplate},
    {"Musterkoffer Taster", Text::kSampleCasePushButtonTemplate},
    {"Wetterstation Auswertung", Text::kWeatherStationEvaluationTemplate},
};

}  // namespace

std::string ShippedTemplateLabel(const std::string& fileStem)
{
    for (const ShippedTemplate& shipped : kShippedTemplates)
        if (fileStem == shipped.fileStem)
            return LangText(shipped.text);
    return fileStem;
}

std::string ShippedTemplateFileStem(const std::string& label)
{
    // LangText is asked anew here, so a label matches only while the language it was made in is
    // still set.
    for (const ShippedTemplate& shipped : kShippedTemplates)
        if (label == LangText(shipped.text))
            return shipped.fileStem;
    return label;
}

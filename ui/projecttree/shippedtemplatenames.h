// shippedtemplatenames.h — the templates shipped beside the program keep their German file names on disk and show under names in the user's language.
#pragma once

#include <string>

// The row label of a shipped template's file name (without ".kve"); any other name as it is.
std::string ShippedTemplateLabel(const std::string& fileStem);

// The file name behind a shipped template's row label; any other label as it is.
std::string ShippedTemplateFileStem(const std::string& label);

// projectmenucommands.h — the project menu between the main window and the project operations: the question about queued bus requests, the disconnection before the project changes, and the export file choice.
#pragma once

#include <functional>
#include <string>

// True when the command may go on: always while offline or with an empty request queue,
// otherwise only when the user agrees to abandon the queued requests.
bool ConfirmPendingRequests();

enum class ProjectMenuCommand { New, Open, Recent, Save, SaveAs, Close, Settings };

// Runs one project command of the menu: the guard (not for Settings), then for New, Open, Recent
// and Close the disconnection, then the operation. Recent opens `recentPath`, the stored path
// the recent-projects entry carries. The disconnection runs before the operation asks its own
// questions, so a cancel there leaves the bus disconnected.
void RunProjectMenuCommand(ProjectMenuCommand command, const std::function<void()>& disconnect,
                           const std::string& recentPath = {});

// "KIV-VEK+ 1.0.33": the generator named in XML exports.
std::string XmlGeneratorText();

// Asks for the export file: the chooser's start, the forced extension and the question before
// overwriting. False when the user cancelled anywhere.
bool ChooseCsvExportFile(std::string& path);
bool ChooseXmlExportFile(std::string& path);

// The CSV and XML export commands; the model reports a file it could not write.
void ExportCsvCommand();
void ExportXmlCommand();

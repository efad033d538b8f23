// projectfilestexts.h — the numbers of the language texts that database/projectfiles/ alone uses,
// named after their English wording (its tests may use them too); a text that another room starts
// to use moves to common/textnumbers.h.
#pragma once

namespace Text {

inline constexpr int kNoModulesNoFileWritten = 413;
inline constexpr int kExportFinished = 626;
inline constexpr int kExportFailed = 627;
inline constexpr int kMoveProjectToNewFolder = 629;
inline constexpr int kRenameProjectFile = 630;
inline constexpr int kNotEveryModuleSupportsThisSetting = 633;
inline constexpr int kSetDimmingStepsPerModule = 636;
inline constexpr int kUnsavedChanges = 1133;
inline constexpr int kFileIsDamagedOrIsNot = 1788;
inline constexpr int kSaveProjectAs = 2139;
inline constexpr int kExportAsDBase_2140 = 2140;
inline constexpr int kNameCannotBeUsedAsFileName = 2750;
inline constexpr int kFileIsWriteProtectedOverwrite = 2751;
inline constexpr int kOverwrite = 2752;
inline constexpr int kChooseAnotherName = 2753;
inline constexpr int kLoadingTheProject = 2602;
inline constexpr int kSavingTheProject = 2870;
inline constexpr int kExportingTheProjectAsDBase = 2871;

}  // namespace Text

// modulevariablesold.h — the variables view of older firmware: which fixed slot the port's value and the second value use.
#pragma once

#include "database/modulevariables.h"
#include "ui/viewframe/fieldbindings.h"
#include "ui/viewframe/poolgroup.h"

class KIVIndexChoice;

class ModuleVariablesOld : public PoolGroup {
public:
    ModuleVariablesOld();

    // Mode 0 the module, 2 the clipboard module, 4 the defaults; leaves the changed mark alone.
    void Load(int segment, int module, int subIndex, int mode) override;
    // A delete shows the defaults without marking them as a change to store.
    bool DeleteMarksChanged() const override { return false; }
    void SaveContent(bool toClipboard) override;

    // The first choice decides the second: TVar goes with TVar, R1Var with R1Var.
    void FirstChosen();

    KIVIndexChoice* first = nullptr;    // 0 TVar, 64 R1Var
    KIVIndexChoice* second = nullptr;   // 48 TVar, 32 R1Var, 16 R2Var

private:
    FieldBindings<VariablesOldRecord> fields_;
};

PoolGroup* MakeModuleVariablesOld();

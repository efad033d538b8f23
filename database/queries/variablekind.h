// variablekind.h — how a module's variable is to be read (temperature, lux, percent ...), following references to other variables.
#pragma once

class AllModuleData;

// Value kind of variable `index` (0..11) of module (segment, module); -1 when the module, its
// identity or its variables are missing or the index is above 11. A variable that takes its
// value from another variable is followed to that variable's source, at most ten steps; a
// chain that goes on longer, or that breaks on the way, gives kind 0. Takes the model mutex itself;
// the caller must not hold it.
int GetVariableKind(AllModuleData& model, int segment, int module, int index);

// The same in the live project.
int GetVariableKind(int segment, int module, int index);

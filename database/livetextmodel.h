// livetextmodel.h — the open project as the model behind the telegram texts.
#pragma once

#include "telegramtexts/textmodel.h"

// Answers from the live model; each question takes the model lock briefly, so callers must not
// hold it. The program installs it with SetTextModel at start.
const TextModel& LiveProjectTextModel();

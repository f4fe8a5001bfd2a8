// The program's one permanent window: the painted title strip, the search
// page and the result view laid over it.
#pragma once

#include "forms/FormTable.h"

namespace qinvara {

const forms::Form& MainWindowForm();

// Starts, in the background, the work that MainWindow's creation would
// otherwise wait for. Called first thing at start, before the toolkit.
void PrepareMainWindow();

}  // namespace qinvara

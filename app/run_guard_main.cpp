// SPDX-License-Identifier: GPL-3.0-or-later
// The guard of the editor's runs (see RunGuard): started by the editor with its socket as
// standard input, it ends the processes of the runs still going once the editor is gone.
#include "tools/run_guard.h"

#include <unistd.h>

int main()
{
    return guardRuns(STDIN_FILENO);
}

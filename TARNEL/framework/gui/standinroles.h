#pragma once

// Until every role brings its own control object and window, the program
// gives the roles without any installed factories a stand-in: a control
// whose load, start and stop change no flag (so nothing shows a state the
// module does not have) and a bare role window.  A role that installed its
// own factories keeps them.  Called once at start-up, before the session
// builds the user interface.
void installStandInRoles();

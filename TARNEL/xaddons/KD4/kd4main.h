#pragma once

// The standalone viewer program's body: creates the application object with
// the arguments (it reads none of them itself), lets the operator choose the
// module, opens it in the viewer window and runs until that window is
// closed.  Returns the exit code: 1 when the choice was cancelled, otherwise
// the event loop's result.  Everything it created is destroyed before it
// returns: the window (which closes the module), the dialog, the chosen name
// and the application object, in this order.
int kd4Main(int &argc, char **argv);

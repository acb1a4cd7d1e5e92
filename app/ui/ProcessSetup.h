// What the program fixes for the whole process before any window exists.
#pragma once

namespace tessaline {

// Numbers are written and read with "." and no grouping, whatever the desktop's
// region, now and after it changes. Call after the application object exists: it
// takes over the environment's locale when it is created.
void FixNumberFormat();

// The application's title, and Tahoma 8 pt where the desktop has it.
void SetApplicationLook();

}  // namespace tessaline

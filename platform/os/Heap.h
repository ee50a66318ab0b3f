// The heap of the program's process: freed memory kept for what comes next.
#pragma once

namespace platform {

// A book's notes come and go in lists of many megabytes: a category's notes
// with their pictures, a search's results, notes just added. The C library
// hands memory freed at the top of a heap back to the system at once, and the
// next list then takes a page fault for every page of it again. Called once
// at the start of a program, before it starts a thread: up to 64 MB freed at
// the top of each heap is kept, and blocks under 4 MB (pictures) come from the
// heap rather than from mappings of their own, which are given back at once.
void KeepFreedMemoryForNextLists();

}  // namespace platform

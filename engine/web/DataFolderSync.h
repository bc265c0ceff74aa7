#pragma once

namespace eng::web {

// In the browser the data folder (/data) is a copy in memory of what the page's IndexedDB holds;
// this writes it back. A save is copied at the end of the frame it happened in, several saves of
// one frame in one copy, and a copy asked for while one runs follows it. A failing copy (a full
// quota, a blocked storage) is logged; what an earlier copy stored stays as it was.
class DataFolderSync {
public:
    // Something in the data folder was written.
    static void NoteWrite();
    // Called at the end of each frame: starts a copy when something was written.
    static void EndOfFrame();
    // Starts a copy now, written or not (the page is going away).
    static void FlushNow();
};

}  // namespace eng::web

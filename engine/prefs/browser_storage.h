// Browser storage: in the web build the data folder lives in memory and is copied to the
// browser's IndexedDB by the page; `request_browser_storage_flush` asks for that copy after a
// save. It returns at once: the copy runs on the page's event loop, after the caller's write.
// Does nothing on the desktop, where files are already on disk.
#pragma once

namespace eng {

void request_browser_storage_flush();

} // namespace eng

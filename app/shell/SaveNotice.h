// The parent's word, once, that the child's progress is not being saved (a
// read-only data folder, a settings file that cannot be read): a banner over
// whatever screen is up, kept across scene changes, gone after a while.
#pragma once

namespace engine {
class StoredSettings;
}

// Shows the banner when `settings` first finds it cannot save (at once if it already cannot).
void watchSaving(engine::StoredSettings& settings);

// The banner's text, as the window shows it.
extern const char* const kSaveNoticeText;

#pragma once

namespace molvik {

class Prompter;
class SettingsStore;
struct SettingsRecord;

// What every window of the kit reads: the settings record (colours, grid
// layout folder), the store for its own remembered values, and where its
// messages go. All three outlive the window.
struct WindowContext {
    const SettingsRecord& settings;
    SettingsStore& store;
    Prompter& prompter;
};

}  // namespace molvik

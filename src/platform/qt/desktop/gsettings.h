// GNOME's settings, through GIO's GSettings, with GIO loaded at run time and
// only when a caller first asks: linked in, it would cost every start its
// loading (a fifth more of the loader's work) and its memory, for keys that
// only GNOME's desktop sets. Every call takes and gives null where GIO
// cannot be loaded or the schema is not installed, and a key that is not in
// the installed schema, or holds a value of another type, says nothing.
#pragma once

#include <QString>

#include <optional>

struct _GSettings;

namespace platform {

// The schema's settings, or null.
_GSettings* openSchema(const char* id);

std::optional<QString> stringKey(_GSettings* settings, const char* key);
std::optional<bool> boolKey(_GSettings* settings, const char* key);
std::optional<double> doubleKey(_GSettings* settings, const char* key);

// changed(settings, key, self) on every change of the settings' keys, until
// closeSchema(settings, self), which also releases them.
using SettingsChanged = void (*)(_GSettings* settings, const char* key, void* self);
void followSchema(_GSettings* settings, SettingsChanged changed, void* self);
void closeSchema(_GSettings* settings, void* self);

}  // namespace platform

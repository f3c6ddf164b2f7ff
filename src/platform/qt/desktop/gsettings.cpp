/*
 * Reads typed values from GSettings and reports their changes, calling GIO through a table of
 * function pointers filled on first use. openSchema gives the settings object that the other
 * functions take, and the caller owns it until closeSchema. Those functions test only that object
 * for null, not the table, because an object can exist only once the table has loaded. The three
 * typed readers share key(), which checks the schema and the value's type before it converts.
 */
#include "platform/qt/desktop/gsettings.h"

#include <QLibrary>

#include <type_traits>

// GLib's headers name struct members "signals", which Qt defines as a keyword.
#undef signals
#include <gio/gio.h>
#define signals Q_SIGNALS

namespace platform {

namespace {

// The calls taken from GIO, named as GIO, GObject and GLib name them.
struct Gio {
    // decltype takes each signature from GIO's headers without evaluating the name, so the program
    // gets no link dependency on the library.
    decltype(&g_settings_schema_source_get_default) schema_source_get_default;
    decltype(&g_settings_schema_source_lookup) schema_source_lookup;
    decltype(&g_settings_new_full) settings_new_full;
    decltype(&g_settings_schema_unref) schema_unref;
    decltype(&g_settings_schema_has_key) schema_has_key;
    decltype(&g_settings_get_value) get_value;
    decltype(&g_object_get) object_get;
    decltype(&g_object_unref) object_unref;
    decltype(&g_signal_connect_data) signal_connect_data;
    decltype(&g_signal_handlers_disconnect_matched) signal_handlers_disconnect_matched;
    decltype(&g_variant_is_of_type) variant_is_of_type;
    decltype(&g_variant_get_string) variant_get_string;
    decltype(&g_variant_get_boolean) variant_get_boolean;
    decltype(&g_variant_get_double) variant_get_double;
    decltype(&g_variant_unref) variant_unref;
};

// GIO's calls, or null where GIO cannot be loaded; loaded once.
const Gio* gio() {
    // A failed load is remembered as well, so later calls return null without trying again.
    static const std::optional<Gio> loaded = []() -> std::optional<Gio> {
        // Version 0 asks for the runtime library's name, libgio-2.0.so.0 on Linux, instead of the
        // unversioned one that usually comes with development packages.
        static QLibrary library(QStringLiteral("gio-2.0"), 0);
        if (!library.load()) return std::nullopt;
        bool all = true;
        const auto take = [&](auto& call, const char* name) {
            call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(library.resolve(name));
            // One missing symbol rejects the whole table, so callers need not test single
            // pointers.
            all = all && call;
        };
        Gio g{};
        take(g.schema_source_get_default, "g_settings_schema_source_get_default");
        take(g.schema_source_lookup, "g_settings_schema_source_lookup");
        take(g.settings_new_full, "g_settings_new_full");
        take(g.schema_unref, "g_settings_schema_unref");
        take(g.schema_has_key, "g_settings_schema_has_key");
        take(g.get_value, "g_settings_get_value");
        take(g.object_get, "g_object_get");
        take(g.object_unref, "g_object_unref");
        take(g.signal_connect_data, "g_signal_connect_data");
        take(g.signal_handlers_disconnect_matched, "g_signal_handlers_disconnect_matched");
        take(g.variant_is_of_type, "g_variant_is_of_type");
        take(g.variant_get_string, "g_variant_get_string");
        take(g.variant_get_boolean, "g_variant_get_boolean");
        take(g.variant_get_double, "g_variant_get_double");
        take(g.variant_unref, "g_variant_unref");
        return all ? std::optional<Gio>(g) : std::nullopt;
    }();
    return loaded ? &*loaded : nullptr;
}

// The key's value taken by take where it holds the type; nothing where the
// key is not in the installed schema.
template <typename T, typename Take>
std::optional<T> key(GSettings* settings, const char* name, const GVariantType* type, Take take) {
    if (!settings) return std::nullopt;
    const Gio* g = gio();
    GSettingsSchema* schema = nullptr;
    // The property read returns a new reference to the schema, which is released below once the
    // key has been looked up.
    g->object_get(settings, "settings-schema", &schema, nullptr);
    const bool has = schema && g->schema_has_key(schema, name);
    if (schema) g->schema_unref(schema);
    // GIO aborts the program when asked for a key that the schema lacks, so this return must stay
    // ahead of get_value.
    if (!has) return std::nullopt;
    GVariant* value = g->get_value(settings, name);
    std::optional<T> result;
    // take has to return a copy that owns its data, since the value is released on the next line.
    if (g->variant_is_of_type(value, type)) result = take(*g, value);
    g->variant_unref(value);
    return result;
}

}  // namespace

GSettings* openSchema(const char* id) {
    const Gio* g = gio();
    GSettingsSchemaSource* source = g ? g->schema_source_get_default() : nullptr;
    if (!source) return nullptr;
    // TRUE searches the parent sources too. Looking the schema up first gives null for one that is
    // not installed, where g_settings_new would abort.
    GSettingsSchema* schema = g->schema_source_lookup(source, id, TRUE);
    if (!schema) return nullptr;
    // The null backend and path mean the default backend and the schema's own path, so id must
    // name a schema with a fixed path.
    GSettings* settings = g->settings_new_full(schema, nullptr, nullptr);
    g->schema_unref(schema);
    return settings;
}

std::optional<QString> stringKey(GSettings* settings, const char* name) {
    return key<QString>(settings, name, G_VARIANT_TYPE_STRING, [](const Gio& g, GVariant* value) {
        // The string belongs to the variant; fromUtf8 copies it before key() releases that.
        return QString::fromUtf8(g.variant_get_string(value, nullptr));
    });
}

std::optional<bool> boolKey(GSettings* settings, const char* name) {
    return key<bool>(settings, name, G_VARIANT_TYPE_BOOLEAN, [](const Gio& g, GVariant* value) {
        return g.variant_get_boolean(value) != FALSE;
    });
}

std::optional<double> doubleKey(GSettings* settings, const char* name) {
    return key<double>(settings, name, G_VARIANT_TYPE_DOUBLE,
                       [](const Gio& g, GVariant* value) { return g.variant_get_double(value); });
}

// The cast hides the callback's type from the compiler, so SettingsChanged must keep the signature
// of GSettings' "changed" handler. self is also what closeSchema finds the connection by, so both
// calls need the same pointer.
void followSchema(GSettings* settings, SettingsChanged changed, void* self) {
    if (settings)
        gio()->signal_connect_data(settings, "changed", reinterpret_cast<GCallback>(changed), self,
                                   nullptr, GConnectFlags(0));
}

void closeSchema(GSettings* settings, void* self) {
    if (!settings) return;
    // Disconnects every handler on this object whose data is self. This comes before the release
    // because another reference could keep the object alive, and it would then go on calling back
    // into self.
    gio()->signal_handlers_disconnect_matched(settings, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                              self);
    gio()->object_unref(settings);
}

}  // namespace platform

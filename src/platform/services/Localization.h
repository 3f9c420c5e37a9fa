// Localization: translated texts of terms. Terms come from a content file (by default
// "Localization/Terms"):
//   {"languages": ["English", "German"],
//    "terms": {"You": {"English": "You", "German": "Du"}, ...}}
// A term without a text in the current language gives the caller's fallback. The current
// language can be set, or detected from the device culture's language while detection is on.
#pragma once

#include "platform/core/Event.h"
#include "platform/core/Reflection.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Localization {
public:
    static constexpr const char* kDefaultPath = "Localization/Terms";
    static constexpr const char* kDefaultLanguage = "English";

    Localization();

    // Loads a terms file through the resource loader, replacing what was loaded. Problems are
    // logged (file, field, value) and skipped; false when nothing usable was read.
    bool Load(std::string_view path = kDefaultPath);
    bool LoadJson(const Json& file, std::string_view source);

    const std::vector<std::string>& Languages() const { return _languages; }
    bool HasLanguage(std::string_view language) const;
    const std::string& CurrentLanguage() const { return _current; }
    // Unknown languages are refused with a warning; the current language stays.
    bool SetCurrentLanguage(std::string_view language);

    // Detection follows Culture::Current()'s language when on (the default).
    void SetDetectionEnabled(bool enabled) { _detection = enabled; }
    bool IsDetectionEnabled() const { return _detection; }
    // Picks the loaded language of the device culture's language code ("de" -> "German"); keeps
    // the current language when detection is off or the device language is not loaded.
    void DetectLanguage();
    // "German" for "de"; "" for codes it does not know.
    static std::string LanguageNameOfCode(std::string_view code);

    bool HasTerm(std::string_view term) const { return _terms.find(term) != _terms.end(); }
    // The text of the term in the current language, if there is one.
    std::optional<std::string> FindTranslation(std::string_view term) const;
    std::string GetTranslation(std::string_view term, std::string_view fallback = "") const;

    // Raised after the current language changed.
    Event<>& LanguageChanged() { return _languageChanged; }

    // The installed service. The default loads the content's terms file on first use when
    // there is one, and is empty (every term gives its fallback) when there is none.
    static Localization& Current();
    static void Install(std::shared_ptr<Localization> localization);

private:
    using Texts = std::map<std::string, std::string, std::less<>>;
    std::vector<std::string> _languages;
    std::map<std::string, Texts, std::less<>> _terms;
    std::string _current = kDefaultLanguage;
    bool _detection = true;
    Event<> _languageChanged;
};

} // namespace Engine

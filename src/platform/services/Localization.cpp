/*
 * Looks up texts by term and current language from a table loaded out of JSON. LoadJson() checks a
 * file into local containers and swaps them in at the end, so a rejected file leaves the old table
 * in use. Lookups go through FindTranslation(), while language changes raise _languageChanged
 * after the new state is in place, so listeners already read the new texts. DetectLanguage() can
 * pick nothing beyond the loaded languages, so it belongs after a load.
 */
#include "platform/services/Localization.h"

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Statics.h"
#include "platform/services/Culture.h"

#include <algorithm>

namespace Engine {

namespace {
std::shared_ptr<Localization>& Installed() {
    static std::shared_ptr<Localization> localization;
    return localization;
}

struct LanguageCode {
    const char* code;
    const char* name;
};
// Maps language codes to the names that language lists are matched against. Two codes may share a
// name, as "nb" and "no" do.
const LanguageCode kLanguageCodes[] = {
    {"en", "English"},   {"de", "German"},     {"fr", "French"},  {"es", "Spanish"},
    {"it", "Italian"},   {"pt", "Portuguese"}, {"nl", "Dutch"},   {"tr", "Turkish"},
    {"ru", "Russian"},   {"pl", "Polish"},     {"sv", "Swedish"}, {"da", "Danish"},
    {"nb", "Norwegian"}, {"no", "Norwegian"},  {"fi", "Finnish"}, {"cs", "Czech"},
    {"ja", "Japanese"},  {"zh", "Chinese"},    {"ko", "Korean"},  {"ar", "Arabic"},
    {"hi", "Hindi"},     {"id", "Indonesian"}, {"th", "Thai"},    {"vi", "Vietnamese"},
    {"uk", "Ukrainian"},
};
} // namespace

TR_STATIC_RESET([] { Installed().reset(); })

Localization::Localization() : _languages{kDefaultLanguage} {}

Localization& Localization::Current() {
    auto& localization = Installed();
    if (!localization) {
        localization = std::make_shared<Localization>();
        // The default file is optional: without it the service runs with the default language
        // alone and no terms. Looking for it first avoids a load that is bound to fail.
        if (Resources::FindFile(kDefaultPath)) localization->Load(kDefaultPath);
    }
    return *localization;
}

void Localization::Install(std::shared_ptr<Localization> localization) {
    Installed() = std::move(localization);
}

bool Localization::Load(std::string_view path) {
    auto json = Resources::ReadJson(path);
    if (!json) return false;
    return LoadJson(*json, "content/" + std::string(path));
}

// Bad entries are logged and skipped one by one; the load fails as a whole when the file is not an
// object or no usable language is left. A successful load replaces the earlier terms and does not
// merge with them.
bool Localization::LoadJson(const Json& file, std::string_view source) {
    std::string where(source);
    if (!file.is_object()) {
        Log::Error(where + ": expected an object with \"languages\" and \"terms\", got " +
                   JsonTypeName(file));
        return false;
    }
    std::vector<std::string> languages;
    if (file.contains("languages") && file["languages"].is_array()) {
        for (size_t i = 0; i < file["languages"].size(); ++i) {
            const Json& language = file["languages"][i];
            if (!language.is_string() || language.get<std::string>().empty()) {
                Log::Error(where + ": languages[" + std::to_string(i) + "]: expected a language name, got " +
                           JsonTypeName(language));
                continue;
            }
            // A repeated name is dropped silently, and the first occurrence sets its place in the
            // list.
            if (std::find(languages.begin(), languages.end(), language.get<std::string>()) == languages.end())
                languages.push_back(language.get<std::string>());
        }
    } else {
        Log::Error(where + ": languages: expected an array of language names");
    }
    // Past this point the list has at least one entry, which the front() call below relies on.
    if (languages.empty()) return false;

    // std::less<> lets FindTranslation() search with a string_view without building a string.
    std::map<std::string, Texts, std::less<>> terms;
    if (file.contains("terms") && file["terms"].is_object()) {
        for (const auto& [term, texts] : file["terms"].items()) {
            if (!texts.is_object()) {
                Log::Error(where + ": terms." + term + ": expected an object of texts by language, got " +
                           JsonTypeName(texts));
                continue;
            }
            // Creates the entry before its texts are checked, so a term whose texts are all
            // refused still exists but yields no translation.
            Texts& entry = terms[term];
            for (const auto& [language, text] : texts.items()) {
                if (std::find(languages.begin(), languages.end(), language) == languages.end()) {
                    Log::Error(where + ": terms." + term + "." + language +
                               ": language not in \"languages\"");
                    continue;
                }
                if (!text.is_string()) {
                    Log::Error(where + ": terms." + term + "." + language + ": expected a text, got " +
                               JsonTypeName(text));
                    continue;
                }
                entry[language] = text.get<std::string>();
            }
        }
    } else if (file.contains("terms")) {
        Log::Error(where + ": terms: expected an object of terms, got " + JsonTypeName(file["terms"]));
    }

    _languages = std::move(languages);
    _terms = std::move(terms);
    // The current language survives a reload if the new file still lists it, and then no event is
    // raised, even though the texts may differ. Otherwise the default takes over, or the first
    // listed language if the default is missing too.
    if (!HasLanguage(_current)) {
        _current = HasLanguage(kDefaultLanguage) ? kDefaultLanguage : _languages.front();
        _languageChanged.Invoke();
    }
    return true;
}

bool Localization::HasLanguage(std::string_view language) const {
    return std::find(_languages.begin(), _languages.end(), language) != _languages.end();
}

bool Localization::SetCurrentLanguage(std::string_view language) {
    if (!HasLanguage(language)) {
        Log::Warning("Localization: unknown language \"" + std::string(language) + "\"; keeping " + _current);
        return false;
    }
    // Choosing the language already in use succeeds without an event, so listeners do not refresh
    // for nothing.
    if (_current == language) return true;
    _current = std::string(language);
    _languageChanged.Invoke();
    return true;
}

std::string Localization::LanguageNameOfCode(std::string_view code) {
    for (const auto& entry : kLanguageCodes)
        if (code == entry.code) return entry.name;
    return "";
}

void Localization::DetectLanguage() {
    if (!_detection) return;
    std::string name = LanguageNameOfCode(Culture::Current().LanguageCode());
    // The code "pt" gives "Portuguese", which is selected if the loaded file lists it. An unknown
    // code gives an empty name, and the current language stays, without the warning that
    // SetCurrentLanguage() would log.
    if (!name.empty() && HasLanguage(name)) SetCurrentLanguage(name);
}

// Gives nothing when the term is unknown or has no text in the current language; other languages
// are not tried. An empty text counts as a translation, so GetTranslation() returns it and not the
// fallback.
std::optional<std::string> Localization::FindTranslation(std::string_view term) const {
    auto it = _terms.find(term);
    if (it == _terms.end()) return std::nullopt;
    auto text = it->second.find(_current);
    if (text == it->second.end()) return std::nullopt;
    return text->second;
}

std::string Localization::GetTranslation(std::string_view term, std::string_view fallback) const {
    auto text = FindTranslation(term);
    return text ? *text : std::string(fallback);
}

} // namespace Engine

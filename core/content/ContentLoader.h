#pragma once
// Authored content: JSON files in content/data/ of the source tree, loaded by
// asset name (ZQ_CONTENT_DIR points elsewhere, for tests and installs).
//
// Inside content, a reference to another asset is either the asset's object
// written inline or its name as a string; a text asset (beat times, a chart) is
// a string holding the text, or a chart written inline as an object.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/serial/Json.h"

namespace game {

class ContentLoader {
public:
    static std::filesystem::path Folder();
    // content/data/<name>.json; nothing (with a developer error) when missing,
    // not JSON, or when the name is not a plain asset name.
    static std::optional<platform::Json> Load(const std::string& name);
    // An asset reference: inline objects as they are, names loaded. A loaded
    // asset without a "name" member gets its file's name.
    static std::optional<platform::Json> Asset(const platform::Json* reference);
    static std::optional<std::string> TextAsset(const platform::Json* member);
    // A text file of the content folder by a relative path of plain names
    // ("beats/song_a.txt"); nothing (with a developer error) when it is missing.
    static std::optional<std::string> LoadText(const std::string& relativePath);
};

}  // namespace game

#pragma once
// The strict reading of the authority's JSON replies: a key twice in one
// object, text after the value, an HTML page or any other malformed body fails
// with a Romanian reason. Used by the ANAF operations only.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "anaf/client.h"

namespace tavorin::anaf {

using ReplyJson = nlohmann::json;

// The body parsed, or the reason it is not acceptable JSON.
Result<ReplyJson> read_reply_json(std::string_view body);

// The body without a leading byte-order mark and white space.
std::string_view trim_reply(std::string_view body);

// True when the body is an HTML page (a gateway's error page, a login form).
bool looks_like_html(std::string_view body);

// Required and optional text members of an object: the Romanian reason on
// a missing member or one of another type.
bool text_member(const ReplyJson& obj, const char* name, std::string& out, std::string& why);
bool optional_text_member(const ReplyJson& obj, const char* name, std::optional<std::string>& out, std::string& why);

}  // namespace tavorin::anaf

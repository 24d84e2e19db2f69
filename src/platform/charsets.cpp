// Character sets of imported files: strict conversion to UTF-8 through iconv, a guess of the
// encoding through uchardet, and simplified to traditional Chinese through OpenCC.
#include <iconv.h>
#include <opencc.h>
#include <uchardet.h>

#include <cerrno>
#include <mutex>

#include "platform/platform.h"

namespace plat {

bool ConvertToUtf8(const std::string &bytes, const char *encoding, std::string *out) {
    iconv_t cd = iconv_open("UTF-8", encoding);
    if (cd == (iconv_t)-1) return false;
    out->clear();
    out->reserve(bytes.size() * 3 / 2 + 16);
    char *ip = const_cast<char *>(bytes.data());
    size_t il = bytes.size();
    char buf[4096];
    bool ok = true;
    while (il > 0) {
        char *op = buf;
        size_t ol = sizeof buf;
        size_t r = iconv(cd, &ip, &il, &op, &ol);
        out->append(buf, (size_t)(op - buf));
        if (r == (size_t)-1 && errno != E2BIG) {
            ok = false; // an invalid or cut sequence: not this encoding
            break;
        }
    }
    if (ok) {
        char *op = buf;
        size_t ol = sizeof buf;
        if (iconv(cd, nullptr, nullptr, &op, &ol) == (size_t)-1) ok = false;
        out->append(buf, (size_t)(op - buf));
    }
    iconv_close(cd);
    return ok;
}

std::string GuessCharset(const std::string &bytes) {
    uchardet_t ud = uchardet_new();
    if (!ud) return "";
    std::string name;
    if (uchardet_handle_data(ud, bytes.data(), bytes.size()) == 0) {
        uchardet_data_end(ud);
        const char *c = uchardet_get_charset(ud);
        if (c) name = c;
    }
    uchardet_delete(ud);
    return name;
}

std::string SimplifiedToTraditional(const std::string &utf8) {
    // The conversion tables are loaded once, on first use; without them text stays as it is.
    static std::mutex lock;
    static opencc_t od = (opencc_t)-1;
    static bool tried = false;
    std::lock_guard<std::mutex> hold(lock);
    if (!tried) {
        tried = true;
        od = opencc_open(OPENCC_DEFAULT_CONFIG_SIMP_TO_TRAD);
    }
    if (od == (opencc_t)-1 || utf8.empty()) return utf8;
    char *converted = opencc_convert_utf8(od, utf8.data(), utf8.size());
    if (!converted) return utf8;
    std::string out = converted;
    opencc_convert_utf8_free(converted);
    return out;
}

} // namespace plat

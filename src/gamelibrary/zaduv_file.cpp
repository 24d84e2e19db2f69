// Z-Aduv.dat: opening, checking and mending it, the 18-byte records kept in memory beside the
// open stream, and the writes of one merge held until they can be written in a safe order.
#include "gamelibrary/zaduv_file.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "devices/input.h"
#include "devices/memio.h"
#include "platform/platform.h"

const char *bigbook_path = "Z-Aduv.dat";
FILE *bigbook_fp = nullptr;
int32_t gb_len = 0;

namespace {

// The file's records, as read at the opening and changed by every write since.
std::vector<GBITEM> items;
// The stream's position after the last transfer (-1: unknown), so that writing the next
// record needs no seek.
long file_pos = -1;

// One change made during a merge to a record that stood in the file or at the last savepoint:
// the record's offset and what it held before. Records appended are taken back by cutting
// the list, and changes to records appended since the last savepoint need no undoing.
struct Undo {
    int32_t where;
    GBITEM before;
};
// A savepoint: the changes made before it, and gb_len then.
struct Savepoint {
    size_t undone;
    int32_t len;
};
bool in_transaction = false;
int32_t start_len = 0; // gb_len when the merge began
std::vector<Undo> undo;
std::vector<Savepoint> savepoints;
int32_t kept_len = 0; // records below it are undone when changed (the last savepoint's gb_len)

void Put32(uint8_t *p, int32_t v) {
    uint32_t u = (uint32_t)v;
    for (int i = 0; i < 4; i++) p[i] = (uint8_t)(u >> (8 * i));
}
int32_t Get32(const uint8_t *p) {
    uint32_t u = 0;
    for (int i = 0; i < 4; i++) u |= (uint32_t)p[i] << (8 * i);
    return (int32_t)u;
}

FILE *OpenOrNull(const char *mode) {
    std::string path = plat::NativePath(bigbook_path);
    return std::fopen(path.c_str(), mode);
}

// A record that names itself as its parent means a broken link.
void CheckParent(int32_t where, const GBITEM &gi) {
    if (where != 0 && gi.parent == where) Over("recursive parent");
}

bool OnRecord(int32_t where, int32_t len) {
    return where >= 0 && where % kGbItemSize == 0 && where < len;
}

// Writes records first .. first + count - 1 of the memory copy at their place in the file.
// The file's bytes of records first .. first + count - 1: the memory copy itself where its
// layout is the file's, else packed into buffer.
const uint8_t *RecordBytes(int32_t first, int32_t count, std::vector<uint8_t> &buffer) {
    if constexpr (std::endian::native == std::endian::little)
        return reinterpret_cast<const uint8_t *>(items.data() + first);
    buffer.resize((size_t)count * kGbItemSize);
    for (int32_t i = 0; i < count; i++)
        PackGbItem(items[(size_t)(first + i)], buffer.data() + (size_t)i * kGbItemSize);
    return buffer.data();
}

void WriteRecords(int32_t first, int32_t count) {
    if (count <= 0) return;
    std::vector<uint8_t> buffer;
    const uint8_t *raw = RecordBytes(first, count, buffer);
    const size_t n = (size_t)count * kGbItemSize;
    const long at = (long)first * kGbItemSize;
    if (at != file_pos) Cseek(bigbook_fp, at);
    if (std::fwrite(raw, n, 1, bigbook_fp) != 1) Over("Save Lost or Save Error");
    file_pos = at + (long)n;
}

// Writes records first .. first + count - 1 of the memory copy at their place in the file
// without moving the stream (which has been flushed).
void WriteRecordsAt(int32_t first, int32_t count) {
    std::vector<uint8_t> buffer;
    const uint8_t *raw = RecordBytes(first, count, buffer);
    if (!plat::WriteAt(bigbook_fp, (long)first * kGbItemSize, raw, (size_t)count * kGbItemSize))
        Over("Save Lost or Save Error");
}

// The book's path without its extension.
std::string BaseName() {
    std::string base = bigbook_path;
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos && base.find_first_of("/\\", dot) == std::string::npos)
        base.resize(dot);
    return base;
}

// The lock: its handle while held, and how many times its holder took it.
int lock_handle = -1;
int lock_count = 0;

// The name a damaged file is kept under: Z-Aduv.d01 .. Z-Aduv.d99, the first one free.
std::string KeptName() {
    const std::string base = BaseName();
    for (int n = 1; n <= 99; n++) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, ".d%02d", n);
        std::string name = base + suffix;
        if (plat::FileSize(plat::NativePath(name.c_str()).c_str()) < 0 &&
            !plat::IsDirectory(name.c_str()))
            return name;
    }
    return "";
}

// Reads the whole file (size bytes); false when it cannot be read.
bool ReadAll(long size, std::vector<uint8_t> &bytes) {
    FILE *fp = OpenOrNull("rb");
    if (!fp) return false;
    bytes.resize((size_t)size);
    const bool ok = size == 0 || std::fread(bytes.data(), (size_t)size, 1, fp) == 1;
    std::fclose(fp);
    return ok;
}

// Reads the file into the memory copy, checked; its size (0 or less: missing or empty).
long ReadChecked(GbRepair *repair) {
    const std::string path = plat::NativePath(bigbook_path);
    const long size = plat::FileSize(path.c_str());
    std::vector<uint8_t> bytes;
    if (size > 0 && !ReadAll(size, bytes)) Over("Open: Z-Aduv");
    items = CheckGbImage(bytes.data(), bytes.size(), repair);
    return size;
}

// Creates the file anew with the records of the memory copy.
void CreateWithItems() {
    bigbook_fp = OpenOrNull("wb+");
    if (!bigbook_fp) Over("Open: Z-Aduv");
    file_pos = 0;
    gb_len = (int32_t)items.size() * kGbItemSize;
    WriteRecords(0, (int32_t)items.size());
    std::fflush(bigbook_fp);
}

} // namespace

void PackGbItem(const GBITEM &gi, uint8_t out[18]) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &gi, kGbItemSize); // the record's layout is the file's
        return;
    }
    out[0] = gi.from;
    out[1] = gi.to;
    out[2] = gi.hand_no;
    Put32(out + 3, gi.parent);
    Put32(out + 7, gi.son);
    Put32(out + 11, gi.sibling);
    uint16_t s = (uint16_t)gi.score;
    out[15] = (uint8_t)s;
    out[16] = (uint8_t)(s >> 8);
    out[17] = gi.flag;
}

void UnpackGbItem(const uint8_t in[18], GBITEM &gi) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&gi, in, kGbItemSize);
        return;
    }
    gi.from = in[0];
    gi.to = in[1];
    gi.hand_no = in[2];
    gi.parent = Get32(in + 3);
    gi.son = Get32(in + 7);
    gi.sibling = Get32(in + 11);
    gi.score = (int16_t)(uint16_t)(in[15] | in[16] << 8);
    gi.flag = in[17];
}

std::vector<GBITEM> CheckGbImage(const uint8_t *bytes, size_t n, GbRepair *repair) {
    GbRepair r;
    std::vector<GBITEM> out;
    if (n < (size_t)kGbItemSize) {
        r.too_short = n > 0;
        out.push_back(GBITEM{});
        if (repair) *repair = r;
        return out;
    }
    // The records that fit below 2 GB (offsets are signed 32-bit).
    size_t count = n / kGbItemSize;
    const size_t max_count = (size_t)INT32_MAX / kGbItemSize;
    if (count > max_count) count = max_count;
    r.partial = (int)std::min(n - count * kGbItemSize, (size_t)INT32_MAX);
    out.resize(count);
    for (size_t i = 0; i < count; i++) UnpackGbItem(bytes + i * kGbItemSize, out[i]);
    const int32_t len = (int32_t)(count * kGbItemSize);

    std::vector<char> seen(count, 0);
    seen[0] = 1;
    // True when the child list of the record at owner holds the record at link (a walk of at
    // most count steps: the list may be damaged too).
    auto lists = [&](int32_t owner, int32_t link) {
        int32_t c = out[(size_t)(owner / kGbItemSize)].son;
        for (size_t steps = 0; steps < count && c != 0 && OnRecord(c, len); steps++) {
            if (c == link) return true;
            c = out[(size_t)(c / kGbItemSize)].sibling;
        }
        return false;
    };
    // One link of the child list of owner checked: kept when it leads to a record of its own,
    // else cut (0). A record whose own parent field names another record that lists it
    // belongs there: the link to it from this list is the false one.
    auto follow = [&](int32_t link, int32_t owner) -> int32_t {
        if (link == 0) return 0;
        if (link == len) {
            r.past_end++;
        } else if (!OnRecord(link, len) || seen[(size_t)(link / kGbItemSize)]) {
            r.bad_links++;
        } else {
            const GBITEM &t = out[(size_t)(link / kGbItemSize)];
            if (t.from >= 90 || t.to >= 90) {
                r.bad_links++;
            } else if (t.parent != owner && t.parent != link && OnRecord(t.parent, len) &&
                       lists(t.parent, link)) {
                r.false_links++;
            } else {
                seen[(size_t)(link / kGbItemSize)] = 1;
                return link;
            }
        }
        return 0;
    };
    GBITEM &root = out[0];
    if (root.parent != 0) {
        root.parent = 0;
        r.parents++;
    }
    if (root.sibling != 0) { // the root has no alternatives
        root.sibling = 0;
        r.bad_links++;
    }
    // Depth-first over the records reachable from the root, each taken once: (record, the
    // offset of the record whose child list holds it).
    std::vector<std::pair<int32_t, int32_t>> todo;
    root.son = follow(root.son, 0);
    if (root.son) todo.push_back({(int32_t)root.son, 0});
    while (!todo.empty()) {
        const auto [at, parent] = todo.back();
        todo.pop_back();
        r.reached++;
        GBITEM &gi = out[(size_t)(at / kGbItemSize)];
        if (gi.parent != parent) {
            gi.parent = parent;
            r.parents++;
        }
        gi.sibling = follow(gi.sibling, parent);
        if (gi.sibling) todo.push_back({(int32_t)gi.sibling, parent});
        gi.son = follow(gi.son, at);
        if (gi.son) todo.push_back({(int32_t)gi.son, at});
    }
    if (repair) *repair = r;
    return out;
}

std::string GbRepairText(const GbRepair &r) {
    std::string s;
    auto add = [&](int n, const char *what) {
        if (n <= 0) return;
        if (!s.empty()) s += ", ";
        s += std::to_string(n) + " " + what;
    };
    if (r.too_short) s = "no whole record";
    add(r.partial, r.partial == 1 ? "byte of a cut record" : "bytes of a cut record");
    add(r.past_end, r.past_end == 1 ? "link past the end" : "links past the end");
    add(r.bad_links, r.bad_links == 1 ? "broken link" : "broken links");
    add(r.false_links, r.false_links == 1 ? "link into another line" : "links into other lines");
    add(r.parents, r.parents == 1 ? "wrong parent" : "wrong parents");
    return s;
}

void OpenGBook() {
    in_transaction = false;
    undo.clear();
    savepoints.clear();
    file_pos = -1;
    GbRepair repair;
    long size = ReadChecked(&repair);
    if (size > 0 && repair.Damaged() && GBLock(false)) {
        // Read again under the lock: what looked damaged may have been another program's write,
        // finished since.
        size = ReadChecked(&repair);
        if (size > 0 && repair.Damaged()) {
            // The damaged file is kept as it is; the sound records go on in a new one.
            const std::string kept = KeptName();
            if (kept.empty() || !plat::Rename(bigbook_path, kept.c_str())) Over("Open: Z-Aduv");
            CreateWithItems();
            ArgHis(12, "%s was damaged (%s): kept as %s.", bigbook_path,
                   GbRepairText(repair).c_str(), kept.c_str());
            if (repair.too_short)
                ArgHis(12, "A new %s was made.", bigbook_path);
            else
                ArgHis(12, "%s goes on with the %ld moves its root reaches (of %ld).", bigbook_path,
                       (long)repair.reached, (long)items.size() - 1);
            Beep();
            GBUnlock();
            return;
        }
        GBUnlock();
    }
    if (size <= 0) {
        // Missing or empty: a new file with only the root.
        CreateWithItems();
        return;
    }
    // (Damaged but locked by another program: what it writes is not finished yet, and this
    // program reads the file again under the lock before it writes.)
    bigbook_fp = OpenOrNull("rb+");
    if (!bigbook_fp) Over("Open: Z-Aduv");
    file_pos = 0;
    gb_len = (int32_t)items.size() * kGbItemSize;
}

bool GBLock(bool wait) {
    if (lock_count > 0) {
        lock_count++;
        return true;
    }
    const std::string path = BaseName() + ".lck";
    const int h = plat::LockFile(path.c_str(), wait);
    if (h == -1) return false;
    lock_handle = h; // -2: no lock can be had here, and none is needed by anyone else either
    lock_count = 1;
    return true;
}

void GBUnlock() {
    if (lock_count == 0 || --lock_count > 0) return;
    plat::UnlockFile(lock_handle);
    lock_handle = -1;
}

void ReOpenGBook() {
    if (in_transaction) GBCommit();
    if (bigbook_fp) std::fclose(bigbook_fp);
    bigbook_fp = nullptr;
    OpenGBook();
}

bool GBOpenToRead(std::string *why) {
    in_transaction = false;
    undo.clear();
    savepoints.clear();
    if (bigbook_fp) std::fclose(bigbook_fp);
    bigbook_fp = nullptr;
    file_pos = -1;
    GbRepair repair;
    ReadChecked(&repair);
    gb_len = (int32_t)items.size() * kGbItemSize;
    if (repair.Damaged()) {
        if (why) *why = GbRepairText(repair);
        return false;
    }
    return true;
}

long GBUnreached() {
    GbRepair repair;
    std::vector<uint8_t> bytes((size_t)gb_len);
    for (size_t i = 0; i < items.size(); i++) PackGbItem(items[i], bytes.data() + i * kGbItemSize);
    CheckGbImage(bytes.data(), bytes.size(), &repair);
    return (long)items.size() - 1 - repair.reached;
}

long GBCompact() {
    if (in_transaction) return 0;
    // The records the root reaches, in the order they stand: their new places.
    std::vector<int32_t> place(items.size(), -1);
    place[0] = 0;
    std::vector<int32_t> todo;
    const int32_t first = items[0].son;
    if (first) todo.push_back(first);
    while (!todo.empty()) {
        const int32_t at = todo.back();
        todo.pop_back();
        const size_t i = (size_t)(at / kGbItemSize);
        if (!OnRecord(at, gb_len) || place[i] >= 0) continue; // (a checked file has neither)
        place[i] = 0;
        const int32_t sibling = items[i].sibling, son = items[i].son; // (packed fields)
        if (sibling) todo.push_back(sibling);
        if (son) todo.push_back(son);
    }
    int32_t next = 0;
    for (int32_t &p : place)
        if (p >= 0) p = kGbItemSize * next++;
    const long reclaimed = (long)items.size() - next;
    if (reclaimed == 0) return 0;
    auto moved = [&](int32_t link) { return link ? place[(size_t)(link / kGbItemSize)] : 0; };
    std::vector<GBITEM> kept;
    kept.reserve((size_t)next);
    for (size_t i = 0; i < items.size(); i++) {
        if (place[i] < 0) continue;
        GBITEM gi = items[i];
        gi.parent = moved(gi.parent);
        gi.son = moved(gi.son);
        gi.sibling = moved(gi.sibling);
        kept.push_back(gi);
    }
    // Written whole under a name of this program's own and renamed over the file: a stop at
    // any moment leaves the old file or the new one.
    const std::string temp = BaseName() + ".new" + std::to_string(plat::ProcessId());
    std::vector<uint8_t> bytes(kept.size() * kGbItemSize);
    for (size_t i = 0; i < kept.size(); i++) PackGbItem(kept[i], bytes.data() + i * kGbItemSize);
    FILE *fp = std::fopen(plat::NativePath(temp.c_str()).c_str(), "wb");
    bool ok = fp && std::fwrite(bytes.data(), bytes.size(), 1, fp) == 1;
    if (fp && std::fclose(fp) != 0) ok = false;
    if (!ok || !plat::ReplaceFile(temp.c_str(), bigbook_path)) {
        plat::Remove(temp.c_str());
        return -1;
    }
    ReOpenGBook();
    return reclaimed;
}

int32_t GBRead(int32_t where, GBITEM *gi) {
    if (!OnRecord(where, gb_len)) Over("Read Lost or Read Error");
    *gi = items[(size_t)(where / kGbItemSize)];
    CheckParent(where, *gi);
    return gi->son;
}

void GBWrite(int32_t where, const GBITEM *gi) {
    if (where != gb_len && !OnRecord(where, gb_len)) Over("Save Lost or Save Error");
    CheckParent(where, *gi);
    const size_t i = (size_t)(where / kGbItemSize);
    const bool append = where == gb_len;
    if (in_transaction && !append && where < kept_len) undo.push_back(Undo{where, items[i]});
    if (append) {
        items.push_back(*gi);
        gb_len += kGbItemSize;
    } else {
        items[i] = *gi;
    }
    if (!in_transaction) WriteRecords((int32_t)i, 1);
}

void GBFlush() {
    if (bigbook_fp) std::fflush(bigbook_fp);
}

bool GBBegin() {
    if (in_transaction) return false;
    in_transaction = true;
    start_len = kept_len = gb_len;
    undo.clear();
    savepoints.clear();
    return true;
}

int GBSavepoint() {
    savepoints.push_back(Savepoint{undo.size(), gb_len});
    kept_len = gb_len;
    return (int)savepoints.size() - 1;
}

void GBRollbackTo(int savepoint) {
    if (!in_transaction) return;
    const bool known = savepoint >= 0 && (size_t)savepoint < savepoints.size();
    const Savepoint to = known ? savepoints[(size_t)savepoint] : Savepoint{0, start_len};
    while (undo.size() > to.undone) {
        const Undo &u = undo.back();
        items[(size_t)(u.where / kGbItemSize)] = u.before;
        undo.pop_back();
    }
    items.resize((size_t)(to.len / kGbItemSize));
    gb_len = to.len;
    savepoints.resize(known ? (size_t)savepoint + 1 : 0);
    kept_len = savepoints.empty() ? start_len : savepoints.back().len;
}

void GBRollback() {
    GBRollbackTo(-1);
    in_transaction = false;
    undo.clear();
    savepoints.clear();
}

void GBCommit() {
    if (!in_transaction) return;
    in_transaction = false;
    // The new records first, in one run at the end of the file ...
    WriteRecords(start_len / kGbItemSize, (gb_len - start_len) / kGbItemSize);
    // ... then the records that were there before, among them the links to the new ones.
    std::vector<int32_t> changed;
    for (const Undo &u : undo)
        if (u.where < start_len) changed.push_back(u.where);
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    // Records close together go out in one write, with the unchanged ones between them (the
    // file holds those already as they are).
    std::fflush(bigbook_fp);
    constexpr int32_t kGap = 128 * kGbItemSize;
    for (size_t k = 0; k < changed.size();) {
        size_t e = k + 1;
        while (e < changed.size() && changed[e] - changed[e - 1] <= kGap) e++;
        WriteRecordsAt(changed[k] / kGbItemSize, (changed[e - 1] - changed[k]) / kGbItemSize + 1);
        k = e;
    }
    undo.clear();
    savepoints.clear();
    GBFlush();
}

bool GBInTransaction() {
    return in_transaction;
}

void GBReserve(int32_t records) {
    if (records > 0) items.reserve(items.size() + (size_t)records);
}

int32_t GBHeldRecords() {
    return in_transaction ? (gb_len - start_len) / kGbItemSize : 0;
}

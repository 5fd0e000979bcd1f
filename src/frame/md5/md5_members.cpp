// The MD5 members of `host`: one-call digests and the incremental steps on the
// object's work area.
#include "base/error.h"
#include "base/number.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "frame/bodies.h"
#include "frame/md5/md5_text.h"

namespace vestra::frame::md5 {

using ::vestra::platform::machine::fault_point;
namespace {

using frame::CallContext;
using base::Variant;

// Shows a state word as signed decimal text, so a word whose top bit is set comes out negative:
// 0xFFFFFFFF reads as "-1".
Variant register_text(CallContext& call, int index) { return Variant(std::to_string(call.md5().word(index))); }

// The four property gets read words 0 to 3 of the same work area at any time, before or after
// MD5Final, and none of them changes it.
Variant RegisterA(CallContext& call) { return register_text(call, 0); }
Variant RegisterB(CallContext& call) { return register_text(call, 1); }
Variant RegisterC(CallContext& call) { return register_text(call, 2); }
Variant RegisterD(CallContext& call) { return register_text(call, 3); }

// digest runs init, update and final on the object's own work area, so a call made between MD5Init
// and MD5Final discards the incremental state.
Variant Md5_String_Calc(CallContext& call, Variant& SourceString) {
    return Variant(md5_string_calc(call.md5(), base::to_text(SourceString), call.code_page()));
}

// Every base::Error raised on the way, from the size check, the fault rules or the path mapping,
// becomes the empty text, as file_digest's own failures do.
Variant Md5_File_Calc(CallContext& call, Variant& InFile) {
    try {
        const std::string path = base::to_text(InFile);
        // The length first, through the file layer: a missing file, a folder and a
        // path through a link are errors there, and its fault rules apply.
        platform::fs::file_size(call.machine(), path);
        // Consults the machine's fault rules for a read of this path before any byte of the file
        // is read.
        call.machine().check_fault(fault_point("fs", "read"), path);
        const auto host = platform::fs::host_path(call.machine(), path);
        // A path with no host location gives the empty text without raising an error.
        return Variant(host ? file_digest(call.md5(), host->string()) : std::string());
    } catch (const base::Error&) {
        return Variant(std::string());
    }
}

// Does not finalize: the hex text is of the state as the incremental steps left it, so GetValues
// before MD5Final shows an unfinished state.
Variant GetValues(CallContext& call) { return Variant(call.md5().hex()); }

Variant MD5Init(CallContext& call) {
    call.md5().init();
    return Variant();
}

Variant MD5Final(CallContext& call) {
    call.md5().final();
    return Variant();
}

// Any value whole_number_of reads as a whole number becomes a word; 2147483648 raises Overflow,
// and text that is no number raises Type mismatch.
int32_t word_of(const Variant& v) {
    const auto n = base::whole_number_of(v);
    if (!n) throw base::Error(base::errors::type_mismatch, "Type mismatch");
    if (*n < INT32_MIN || *n > INT32_MAX) throw base::Error(base::errors::overflow, "Overflow");
    return static_cast<int32_t>(*n);
}

// A byte value passes as it is; an array must hold only whole numbers 0 to 255, so an array
// holding 1 and 256 raises Type mismatch.
base::Bytes bytes_of(const Variant& v) {
    if (v.is<base::Bytes>()) return v.get<base::Bytes>();
    if (v.is<base::Array>()) {
        base::Bytes bytes;
        for (const Variant& e : v.get<base::Array>()) {
            const auto n = base::whole_number_of(e);
            if (!n || *n < 0 || *n > 255) throw base::Error(base::errors::type_mismatch, "Type mismatch");
            bytes.push_back(static_cast<uint8_t>(*n));
        }
        return bytes;
    }
    throw base::Error(base::errors::type_mismatch, "Type mismatch: InputBuffer must be an array of bytes");
}

// The length is checked against the array before the work area is touched.
Variant MD5Update(CallContext& call, Variant& InputLen, Variant& InputBuffer) {
    // The length is read before the buffer, so a bad length is reported before a bad buffer.
    const int32_t length = word_of(InputLen);
    const base::Bytes bytes = bytes_of(InputBuffer);
    // Only the first `length` bytes are digested: with a 10-byte buffer, InputLen 4 takes 4 bytes,
    // 0 takes none, and 11 or -1 raise Subscript out of range.
    if (length < 0 || static_cast<size_t>(length) > bytes.size())
        throw base::Error(base::errors::subscript_out_of_range, "Subscript out of range");
    call.md5().update(bytes.data(), static_cast<size_t>(length));
    return Variant();
}

// Both arguments are written back: value 1 with Bits 33 leaves Bits 1, value 2 and result 2; Bits
// 32 becomes 0 and Bits -3 stays -3, and both leave value unchanged.
Variant LongLeftRotate(CallContext&, Variant& value, Variant& Bits) {
    int32_t v = word_of(value);
    int32_t bits = word_of(Bits);
    const int32_t result = long_left_rotate(v, bits);
    value = Variant(v);
    Bits = Variant(bits);
    return Variant(result);
}

}  // namespace

// Each name here matches a row of the member table exactly, case included.
VESTRA_BODY(RegisterA);
VESTRA_BODY(RegisterB);
VESTRA_BODY(RegisterC);
VESTRA_BODY(RegisterD);
VESTRA_BODY(Md5_String_Calc);
VESTRA_BODY(Md5_File_Calc);
VESTRA_BODY(GetValues);
VESTRA_BODY(MD5Init);
VESTRA_BODY(MD5Final);
VESTRA_BODY(MD5Update);
VESTRA_BODY(LongLeftRotate);

}  // namespace vestra::frame::md5

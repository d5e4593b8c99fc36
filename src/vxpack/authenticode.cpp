/*
 * Reads a Windows PE file's certificate table and checks the Authenticode digest it carries.
 * InspectAuthenticode walks the DOS and PE headers to the security data directory and finds the
 * first PKCS#7 entry of the table. A minimal DER reader then digs out the signed indirect data,
 * its digest algorithm and its digest. For SHA-256 it hashes the file less the checksum, the
 * security directory entry and the table, and compares the result with that digest. The findings
 * carry a state, a detail text, and copies of the signature and signed content bytes; two lookup
 * functions turn states into words and codes.
 */
#include "vxpack/authenticode.hpp"

#include <algorithm>
#include <cstring>
#include <optional>

#include "package/little_endian.hpp"
#include "package/sha256.hpp"

namespace vx::tool {
namespace {

constexpr std::uint32_t kPe32Magic = 0x10B;
constexpr std::uint32_t kPe32PlusMagic = 0x20B;
// This is the index of the certificate table among the data directories; each entry is 8 bytes, an
// address then a size.
constexpr std::uint32_t kSecurityDirectory = 4;
constexpr std::uint32_t kPkcsSignedData = 2;  // WIN_CERT_TYPE_PKCS_SIGNED_DATA

// Object identifiers as DER writes their value bytes.
constexpr std::uint8_t kSignedDataOid[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x02};
constexpr std::uint8_t kIndirectDataOid[] = {0x2B, 0x06, 0x01, 0x04, 0x01, 0x82, 0x37, 0x02, 0x01, 0x04};
constexpr std::uint8_t kSha256Oid[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01};

// A non-owning view into the file's vector, valid only while that vector lives unchanged.
struct Span {
    const std::uint8_t* Data = nullptr;
    std::size_t Size = 0;
    bool Equals(const std::uint8_t* bytes, std::size_t size) const {
        return Size == size && std::memcmp(Data, bytes, size) == 0;
    }
};

// One DER element at the front of a span: its tag and its value; the span
// moves past it. Only what DER allows: one-byte tags, definite lengths.
class DerReader {
public:
    explicit DerReader(Span span) : rest_(span) {}
    bool AtEnd() const { return rest_.Size == 0; }
    // The bytes 30 82 01 00 give a header of 4 and a length of 256; the value starts after those
    // four bytes.
    std::optional<Span> Take(std::uint8_t tag) {
        // On any failure rest_ is left untouched, so the caller can try another tag at the same
        // place.
        if (rest_.Size < 2 || rest_.Data[0] != tag) return std::nullopt;
        std::size_t header = 2;
        std::size_t length = rest_.Data[1];
        if (length & 0x80) {
            const std::size_t bytes = length & 0x7F;
            // A zero count would be the indefinite form, which DER forbids; four bytes at most
            // keep the length within 32 bits.
            if (bytes == 0 || bytes > 4 || rest_.Size < 2 + bytes) return std::nullopt;
            length = 0;
            for (std::size_t i = 0; i < bytes; ++i) length = length << 8 | rest_.Data[2 + i];
            header += bytes;
        }
        // The bound is a subtraction from what remains, already known to be at least header, so a
        // huge length cannot wrap a sum.
        if (length > rest_.Size - header) return std::nullopt;
        const Span value{rest_.Data + header, length};
        rest_ = Span{rest_.Data + header + length, rest_.Size - header - length};
        return value;
    }
    // Passes over one element whatever its tag.
    bool Skip() { return !AtEnd() && Take(rest_.Data[0]).has_value(); }

private:
    Span rest_;
};

constexpr std::uint8_t kSequence = 0x30;
constexpr std::uint8_t kSet = 0x31;
constexpr std::uint8_t kInteger = 0x02;
constexpr std::uint8_t kOid = 0x06;
constexpr std::uint8_t kOctetString = 0x04;
constexpr std::uint8_t kExplicit0 = 0xA0;

struct IndirectData {
    Span Content;    // the SpcIndirectDataContent's value bytes, which the signer signed
    Span Algorithm;  // the digest algorithm's OID
    Span Digest;
};

// ContentInfo { signedData, [0] SignedData { version, digestAlgorithms,
// { spcIndirectData, [0] SpcIndirectDataContent { data, DigestInfo } } } }
std::optional<IndirectData> ReadIndirectData(Span der) {
    // Each level opens a new reader on the value of the element above it; a missing element, a
    // wrong tag or an unexpected OID gives nullopt.
    DerReader top(der);
    const auto info = top.Take(kSequence);
    if (!info) return std::nullopt;
    DerReader contentInfo(*info);
    const auto type = contentInfo.Take(kOid);
    if (!type || !type->Equals(kSignedDataOid, sizeof kSignedDataOid)) return std::nullopt;
    const auto wrapped = contentInfo.Take(kExplicit0);
    if (!wrapped) return std::nullopt;
    DerReader outer(*wrapped);
    const auto signedData = outer.Take(kSequence);
    if (!signedData) return std::nullopt;
    DerReader fields(*signedData);
    // The version and the digestAlgorithms set are taken only to step over them, in that order.
    if (!fields.Take(kInteger) || !fields.Take(kSet)) return std::nullopt;
    const auto encapsulated = fields.Take(kSequence);
    if (!encapsulated) return std::nullopt;
    DerReader encap(*encapsulated);
    const auto contentType = encap.Take(kOid);
    if (!contentType || !contentType->Equals(kIndirectDataOid, sizeof kIndirectDataOid)) return std::nullopt;
    const auto explicitContent = encap.Take(kExplicit0);
    if (!explicitContent) return std::nullopt;
    DerReader contentHolder(*explicitContent);
    const auto content = contentHolder.Take(kSequence);
    if (!content) return std::nullopt;
    DerReader indirect(*content);
    if (!indirect.Skip()) return std::nullopt;  // SpcAttributeTypeAndOptionalValue
    const auto digestInfo = indirect.Take(kSequence);
    if (!digestInfo) return std::nullopt;
    DerReader digestFields(*digestInfo);
    const auto algorithmId = digestFields.Take(kSequence);
    if (!algorithmId) return std::nullopt;
    // Any parameters after the algorithm's OID are not read.
    const auto algorithm = DerReader(*algorithmId).Take(kOid);
    const auto digest = digestFields.Take(kOctetString);
    if (!algorithm || !digest) return std::nullopt;
    return IndirectData{*content, *algorithm, *digest};
}

// The first byte holds two arcs as 40 times the first plus the second; later arcs are base 128,
// with the high bit marking continuation. For example, 2B 81 00 gives 1.3.128.
std::string OidText(Span oid) {
    if (oid.Size == 0) return "?";
    std::string text = std::to_string(oid.Data[0] / 40) + "." + std::to_string(oid.Data[0] % 40);
    std::uint64_t value = 0;
    for (std::size_t i = 1; i < oid.Size; ++i) {
        value = value << 7 | (oid.Data[i] & 0x7F);
        if (!(oid.Data[i] & 0x80)) {
            text += "." + std::to_string(value);
            value = 0;
        }
    }
    return text;
}

// Only the state and detail are set; the signature and content stay empty.
AuthenticodeFindings Found(DigestState state, std::string detail) {
    AuthenticodeFindings found;
    found.State = state;
    found.Detail = std::move(detail);
    return found;
}

}  // namespace

AuthenticodeFindings InspectAuthenticode(const std::vector<std::uint8_t>& b) {
    // Under 64 bytes the DOS header, whose field at 0x3C points to the PE header, cannot be whole.
    if (b.size() < 64 || b[0] != 'M' || b[1] != 'Z') return Found(DigestState::Unreadable, "not a Windows program");
    // The 64-bit type keeps pe + 24 from wrapping for any 32-bit offset.
    const std::uint64_t pe = LittleEndian32At(b, 0x3C);
    if (pe + 24 > b.size() || std::memcmp(b.data() + pe, "PE\0\0", 4) != 0)
        return Found(DigestState::Unreadable, "not a Windows PE program");
    // The optional header follows the 4-byte signature and the 20-byte file header; its size field
    // is at file-header offset 16, that is pe + 20.
    const std::size_t optional = static_cast<std::size_t>(pe) + 24;
    const std::size_t optionalSize = LittleEndian16At(b, static_cast<std::size_t>(pe) + 20);
    if (optionalSize < 2 || optional + optionalSize > b.size())
        return Found(DigestState::Unreadable, "its PE headers are cut short");
    const std::uint32_t magic = LittleEndian16At(b, optional);
    if (magic != kPe32Magic && magic != kPe32PlusMagic)
        return Found(DigestState::Unreadable, "its optional header is neither PE32 nor PE32+");
    // The directory count sits at offset 92 in PE32 and 108 in PE32+. The security entry starts 4
    // + 8 * 4 = 36 bytes after the count.
    const std::size_t countAt = optional + (magic == kPe32Magic ? 92 : 108);
    const std::size_t directoryAt = countAt + 4 + 8 * kSecurityDirectory;
    // A header too short to hold the entry, or 4 or fewer directories, means there is no security
    // entry, and so no signature.
    if (directoryAt + 8 > optional + optionalSize || LittleEndian32At(b, countAt) <= kSecurityDirectory)
        return Found(DigestState::Unsigned, {});
    // The CheckSum field lies at offset 64 in both formats and is left out of the hash.
    const std::size_t checksumAt = optional + 64;
    const std::uint64_t tableAt = LittleEndian32At(b, directoryAt);
    const std::uint64_t tableSize = LittleEndian32At(b, directoryAt + 4);
    if (tableAt == 0 && tableSize == 0) return Found(DigestState::Unsigned, {});
    // The table closes the file: nothing after it would be covered by the digest.
    if (tableAt < directoryAt + 8 || tableAt + tableSize != b.size() || tableSize < 8)
        return Found(DigestState::Unreadable, "its certificate table does not close the file");

    // The first PKCS#7 entry of the table (WIN_CERTIFICATE: length, revision, type).
    std::optional<Span> der;
    // Each entry has a 4-byte length that includes its 8-byte header, then a 2-byte revision and a
    // 2-byte type.
    for (std::uint64_t at = tableAt; at + 8 <= b.size();) {
        const std::uint64_t length = LittleEndian32At(b, static_cast<std::size_t>(at));
        const std::uint32_t type = LittleEndian16At(b, static_cast<std::size_t>(at) + 6);
        // A length below the header, or one running past the file, ends the walk with no signature
        // found.
        if (length < 8 || at + length > b.size()) break;
        if (type == kPkcsSignedData) {
            der = Span{b.data() + at + 8, static_cast<std::size_t>(length - 8)};
            break;
        }
        // Entries start on 8-byte boundaries: a 1234-byte entry advances the walk by 1240.
        at += (length + 7) & ~std::uint64_t{7};
    }
    if (!der) return Found(DigestState::Unreadable, "its certificate table holds no PKCS#7 signature");
    const std::optional<IndirectData> indirect = ReadIndirectData(*der);
    if (!indirect) return Found(DigestState::Unreadable, "its signature is no Authenticode signature this tool can read");

    AuthenticodeFindings found;
    // The DER span points into b, so its distance from b's start tells where to copy the signature
    // from.
    const std::size_t start = static_cast<std::size_t>(der->Data - b.data());
    found.Signature.assign(b.begin() + static_cast<std::ptrdiff_t>(start),
                           b.begin() + static_cast<std::ptrdiff_t>(start + der->Size));
    found.SignedContent.assign(indirect->Content.Data, indirect->Content.Data + indirect->Content.Size);
    // Any other algorithm still returns the signature and content, with state Unchecked and the
    // OID spelled out in dots.
    if (!indirect->Algorithm.Equals(kSha256Oid, sizeof kSha256Oid)) {
        found.State = DigestState::Unchecked;
        found.Detail = "its digest algorithm (" + OidText(indirect->Algorithm) + ") is not SHA-256";
        return found;
    }
    // Three ranges are hashed: everything before the checksum, from after it up to the security
    // entry, and from after that entry up to the table.
    Sha256 hash;
    hash.Update(b.data(), checksumAt);
    hash.Update(b.data() + checksumAt + 4, directoryAt - (checksumAt + 4));
    // The difference cannot go below zero, since the table was checked to start after the entry.
    hash.Update(b.data() + directoryAt + 8, static_cast<std::size_t>(tableAt) - (directoryAt + 8));
    const Sha256Digest digest = hash.Finish();
    // Equals also compares lengths, so a digest of another size never matches.
    const bool same = indirect->Digest.Equals(digest.data(), digest.size());
    found.State = same ? DigestState::Matching : DigestState::NotMatching;
    if (!same) found.Detail = "the digest its signature carries is not the file's own";
    return found;
}

// Unsigned falls out of the switch to the final return, which also answers any value outside the
// enumerators.
const char* DigestStateText(DigestState state) {
    switch (state) {
    case DigestState::Matching:
        return "signed, digest matching";
    case DigestState::NotMatching:
        return "signed, digest not matching";
    case DigestState::Unreadable:
        return "certificate table unreadable";
    case DigestState::Unchecked:
        return "signed, digest not checked";
    case DigestState::Unsigned:
        break;
    }
    return "not signed";
}

// Short lowercase codes, one per state, with the same fall-through for Unsigned.
const char* DigestStateCode(DigestState state) {
    switch (state) {
    case DigestState::Matching:
        return "matching";
    case DigestState::NotMatching:
        return "not_matching";
    case DigestState::Unreadable:
        return "unreadable";
    case DigestState::Unchecked:
        return "unchecked";
    case DigestState::Unsigned:
        break;
    }
    return "unsigned";
}

}  // namespace vx::tool

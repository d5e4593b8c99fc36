/*
 * Implements the IAccessible object that answers for a form's client area, and the form-side
 * publication that owns it. Every COM method runs inside CallbackBoundary, so no exception leaves
 * it. Questions about items go Describe → Answer → Ask: AnswerFrom reads the snapshot under the
 * lock, and Answer turns the result into a BSTR, a VT_I4 VARIANT or a box of LONGs.
 * AccessiblePublication::Publish builds the snapshot from the items plus the window's visibility
 * and client origin, creates the object on the first call and swaps the snapshot in. Its
 * destructor publishes an empty snapshot, so objects still held by readers then report
 * RPC_E_DISCONNECTED.
 */
#include "window/accessible_object.hpp"

#include <ole2.h>
#include <oleacc.h>

#include <string>
#include <utility>

#include "file/text_conversion.hpp"
#include "base/callback_boundary.hpp"
#include "window/accessible_snapshot.hpp"
#include "window/system_libraries.hpp"

namespace vx::window {
namespace {

// Defined here: the one the import library offers resolves to an import
// thunk, not to the GUID.
constexpr IID kIAccessible{0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
// QueryInterface accepts this alongside kIUnknown and kIAccessible. get_accParent also asks for it
// when requesting the frame object.
constexpr IID kIDispatch{0x00020400, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID kIUnknown{0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Builds a VT_I4 VARIANT. It carries child ids and the role and state numbers out to the caller.
VARIANT ChildId(long id) {
    VARIANT child;
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

// VT_EMPTY is what failed or empty answers leave in a VARIANT output.
VARIANT Empty() {
    VARIANT none;
    none.vt = VT_EMPTY;
    return none;
}

// The answer of the texts no item has (description, help, ...).
HRESULT NoText(BSTR* text) {
    // S_FALSE with a null BSTR tells the client that the item has no such text, without this
    // counting as an error.
    if (text == nullptr) return E_POINTER;
    *text = nullptr;
    return S_FALSE;
}

}  // namespace

// COM interfaces have no virtual destructor: an object ends only through
// its own Release, never by a delete through the interface.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// A form's OBJID_CLIENT object. It lives in the multi-threaded apartment:
// COM calls it on any of its threads, at once and side by side, so it
// answers only from the snapshot, under its lock, and counts its
// references atomically. The form replaces the snapshot on its own thread.
class AccessibleObject final : public IAccessible {
public:
    // The reference count starts at 1, for the publication that creates the object.
    AccessibleObject(HWND window, SystemLibraries& libraries) noexcept : window_(window), libraries_(libraries) {}
    AccessibleObject(const AccessibleObject&) = delete;
    AccessibleObject& operator=(const AccessibleObject&) = delete;
    ~AccessibleObject() = default;

    // Takes the same exclusive lock as Ask, so no question ever reads a half-replaced snapshot.
    void Publish(AccessibleSnapshot snapshot) {
        AcquireSRWLockExclusive(&lock_);
        std::swap(snapshot_, snapshot);
        ReleaseSRWLockExclusive(&lock_);
    }  // the old snapshot is freed outside the lock

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) noexcept override;
    ULONG STDMETHODCALLTYPE AddRef() noexcept override;
    ULONG STDMETHODCALLTYPE Release() noexcept override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) noexcept override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) noexcept override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) noexcept override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch** object) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT, BSTR* text) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* text) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* text) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT, BSTR* text) noexcept override;
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) noexcept override;
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                          VARIANT child) noexcept override;
    HRESULT STDMETHODCALLTYPE accNavigate(LONG, VARIANT, VARIANT* end) noexcept override;
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) noexcept override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) noexcept override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) noexcept override;
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) noexcept override;

private:
    // The lock is exclusive for reads too, so concurrent questions take turns. The answer is a
    // copy, which stays valid after the lock is released and a new snapshot is published.
    AccessibleAnswer Ask(AccessibleQuestion question, long child, Point point = {}) {
        AcquireSRWLockExclusive(&lock_);
        AccessibleAnswer answer = AnswerFrom(snapshot_, question, child, point);
        ReleaseSRWLockExclusive(&lock_);
        return answer;
    }
    // Asks about the item child names through the one output its question
    // uses: S_OK, E_POINTER for no output, E_INVALIDARG for no such child,
    // RPC_E_DISCONNECTED once the window is gone, DISP_E_MEMBERNOTFOUND
    // for a value the item lacks, S_FALSE for a point outside the window.
    // It catches what fails itself (E_FAIL): the methods that ask share
    // its one handler, and their own boundaries then have nothing to catch.
    HRESULT Describe(const VARIANT& child, AccessibleQuestion question, BSTR* text, VARIANT* number, LONG* box,
                     Point point = {}) noexcept;
    HRESULT Answer(const VARIANT& child, AccessibleQuestion question, BSTR* text, VARIANT* number, LONG* box,
                   Point point);

    // Volatile LONG is the type the Interlocked functions operate on.
    volatile LONG references_ = 1;
    SRWLOCK lock_ = SRWLOCK_INIT;
    AccessibleSnapshot snapshot_;
    // Used only to create the system's frame object in get_accParent.
    HWND window_;
    SystemLibraries& libraries_;
};

#pragma GCC diagnostic pop

HRESULT AccessibleObject::Describe(const VARIANT& child, AccessibleQuestion question, BSTR* text, VARIANT* number,
                                   LONG* box, Point point) noexcept {
    return CallbackBoundary([&] { return Answer(child, question, text, number, box, point); }, [] { return E_FAIL; });
}

HRESULT AccessibleObject::Answer(const VARIANT& child, AccessibleQuestion question, BSTR* text, VARIANT* number,
                                 LONG* box, Point point) {
    // Each caller passes exactly one output. If all three are null, the caller passed a null
    // pointer.
    if (text == nullptr && number == nullptr && box == nullptr) return E_POINTER;
    // Outputs are cleared first, so every failure below leaves a null BSTR or an empty VARIANT
    // behind.
    if (text != nullptr) *text = nullptr;
    if (number != nullptr) *number = Empty();
    // ChildCount and HitTest concern the whole window. They ignore the child VARIANT and ask with
    // id 0.
    const bool aboutChild = question != AccessibleQuestion::ChildCount && question != AccessibleQuestion::HitTest;
    // A child of any type other than VT_I4 is rejected. For example, get_accName with a VT_EMPTY
    // child returns E_INVALIDARG.
    if (aboutChild && child.vt != VT_I4) return E_INVALIDARG;
    const AccessibleAnswer answer = Ask(question, aboutChild ? child.lVal : 0, point);
    switch (answer.Outcome) {
    case AccessibleOutcome::Answered:
        break;
    case AccessibleOutcome::Gone:
        return RPC_E_DISCONNECTED;
    case AccessibleOutcome::NoSuchChild:
        return E_INVALIDARG;
    case AccessibleOutcome::NoValue:
        return DISP_E_MEMBERNOTFOUND;
    case AccessibleOutcome::Outside:
        return S_FALSE;
    }
    // ScreenText widens the snapshot's code-page-936 text. A failed BSTR allocation is reported as
    // E_OUTOFMEMORY, with the output left null.
    if (text != nullptr) {
        *text = libraries_.SysAllocString(ScreenText(answer.Text).c_str());
        return *text != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    // Role, State and HitTest all go out as VT_I4. For a hit test, 0 names the window itself.
    if (number != nullptr) {
        *number = ChildId(answer.Number);
    } else if (question == AccessibleQuestion::ChildCount) {
        // For ChildCount, box points at the caller's single LONG, not at an array.
        box[0] = answer.Number;
    } else {
        // Converts corners to a position and size. A box of {110, 220, 190, 250} gives 110, 220,
        // 80, 30.
        box[0] = answer.Box.Left;
        box[1] = answer.Box.Top;
        box[2] = answer.Box.Width();
        box[3] = answer.Box.Height();
    }
    return S_OK;
}
// All three interfaces return the same pointer, because IAccessible derives from IDispatch, which
// derives from IUnknown. The AddRef pays for the reference handed out.
HRESULT STDMETHODCALLTYPE AccessibleObject::QueryInterface(REFIID id, void** object) noexcept {
    return CallbackBoundary(
        [&] {
            if (object == nullptr) return E_POINTER;
            if (IsEqualIID(id, kIUnknown) || IsEqualIID(id, kIDispatch) || IsEqualIID(id, kIAccessible)) {
                *object = static_cast<IAccessible*>(this);
                AddRef();
                return S_OK;
            }
            *object = nullptr;
            return E_NOINTERFACE;
        },
        [] { return E_FAIL; });
}

// Returns the count after the increment.
ULONG STDMETHODCALLTYPE AccessibleObject::AddRef() noexcept {
    return CallbackBoundary([&] { return static_cast<ULONG>(InterlockedIncrement(&references_)); },
                            [] { return ULONG{1}; });
}

// Only the local count is used after the delete, so no member is touched once the object is freed.
ULONG STDMETHODCALLTYPE AccessibleObject::Release() noexcept {
    return CallbackBoundary(
        [&] {
            const auto left = static_cast<ULONG>(InterlockedDecrement(&references_));
            // A COM object owns itself: the last reference ends it.
            if (left == 0) delete this;
            return left;
        },
        [] { return ULONG{0}; });
}

// A count of 0 declares that there is no type information. This is consistent with GetTypeInfo,
// GetIDsOfNames and Invoke all returning E_NOTIMPL, so clients call through the vtable.
HRESULT STDMETHODCALLTYPE AccessibleObject::GetTypeInfoCount(UINT* count) noexcept {
    return CallbackBoundary(
        [&] {
            if (count == nullptr) return E_POINTER;
            *count = 0;
            return S_OK;
        },
        [] { return E_FAIL; });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) noexcept {
    return CallbackBoundary(
        [&] {
            if (info != nullptr) *info = nullptr;
            return E_NOTIMPL;
        },
        [] { return E_FAIL; });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) noexcept {
    return CallbackBoundary([] { return E_NOTIMPL; }, [] { return E_FAIL; });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                                   UINT*) noexcept {
    return CallbackBoundary([] { return E_NOTIMPL; }, [] { return E_FAIL; });
}

// If the frame object cannot be created, the result is a null parent with S_FALSE rather than an
// error.
HRESULT STDMETHODCALLTYPE AccessibleObject::get_accParent(IDispatch** parent) noexcept {
    return CallbackBoundary(
        [&] {
            if (parent == nullptr) return E_POINTER;
            // The window's frame, as the system describes it (nothing once
            // the window is gone).
            void* frame = nullptr;
            const HRESULT result = libraries_.CreateStdAccessibleObject(window_, OBJID_WINDOW, kIDispatch, &frame);
            *parent = SUCCEEDED(result) ? static_cast<IDispatch*>(frame) : nullptr;
            return *parent != nullptr ? S_OK : S_FALSE;
        },
        [] { return E_FAIL; });
}

// AnswerFrom does not count the window's own item, so 4 items give 3.
HRESULT STDMETHODCALLTYPE AccessibleObject::get_accChildCount(LONG* count) noexcept {
    return CallbackBoundary([&] { return Describe(Empty(), AccessibleQuestion::ChildCount, nullptr, nullptr, count); },
                            [] { return E_FAIL; });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::get_accChild(VARIANT, IDispatch** object) noexcept {
    return CallbackBoundary(
        [&] {
            if (object == nullptr) return E_POINTER;
            *object = nullptr;
            // The child id already indexes the snapshot, so no separate object is created per
            // item.
            return S_FALSE;  // the children are simple elements, reached by their ids
        },
        [] { return E_FAIL; });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::get_accName(VARIANT child, BSTR* name) noexcept {
    return CallbackBoundary([&] { return Describe(child, AccessibleQuestion::Name, name, nullptr, nullptr); },
                            [] { return E_FAIL; });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::get_accValue(VARIANT child, BSTR* value) noexcept {
    return CallbackBoundary([&] { return Describe(child, AccessibleQuestion::Value, value, nullptr, nullptr); },
                            [] { return E_FAIL; });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::get_accDescription(VARIANT, BSTR* text) noexcept {
    return CallbackBoundary([&] { return NoText(text); }, [] { return E_FAIL; });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::get_accRole(VARIANT child, VARIANT* role) noexcept {
    return CallbackBoundary([&] { return Describe(child, AccessibleQuestion::Role, nullptr, role, nullptr); },
                            [] { return E_FAIL; });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::get_accState(VARIANT child, VARIANT* state) noexcept {
    return CallbackBoundary([&] { return Describe(child, AccessibleQuestion::State, nullptr, state, nullptr); },
                            [] { return E_FAIL; });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::get_accHelp(VARIANT, BSTR* text) noexcept {
    return CallbackBoundary([&] { return NoText(text); }, [] { return E_FAIL; });
}

// Both outputs are cleared when present, and S_FALSE reports that no help topic exists.
HRESULT STDMETHODCALLTYPE AccessibleObject::get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) noexcept {
    return CallbackBoundary(
        [&] {
            if (file != nullptr) *file = nullptr;
            if (topic != nullptr) *topic = 0;
            return S_FALSE;
        },
        [] { return E_FAIL; });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::get_accKeyboardShortcut(VARIANT, BSTR* text) noexcept {
    return CallbackBoundary([&] { return NoText(text); }, [] { return E_FAIL; });
}

// VT_EMPTY with S_FALSE reports that nothing in this object has the focus.
HRESULT STDMETHODCALLTYPE AccessibleObject::get_accFocus(VARIANT* child) noexcept {
    return CallbackBoundary(
        [&] {
            if (child == nullptr) return E_POINTER;
            *child = Empty();
            return S_FALSE;
        },
        [] { return E_FAIL; });
}

// Likewise, nothing here can be selected, so the selection is empty.
HRESULT STDMETHODCALLTYPE AccessibleObject::get_accSelection(VARIANT* children) noexcept {
    return CallbackBoundary(
        [&] {
            if (children == nullptr) return E_POINTER;
            *children = Empty();
            return S_FALSE;
        },
        [] { return E_FAIL; });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::get_accDefaultAction(VARIANT, BSTR* text) noexcept {
    return CallbackBoundary([&] { return NoText(text); }, [] { return E_FAIL; });
}

// Nothing here is selectable, so selecting is not supported.
HRESULT STDMETHODCALLTYPE AccessibleObject::accSelect(LONG, VARIANT) noexcept {
    return CallbackBoundary([] { return HRESULT{DISP_E_MEMBERNOTFOUND}; }, [] { return E_FAIL; });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                                        VARIANT child) noexcept {
    return CallbackBoundary(
        [&] {
            // All four outputs are required. No partial location is written.
            if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
            LONG box[4];
            const HRESULT found = Describe(child, AccessibleQuestion::Location, nullptr, nullptr, box);
            // Any result other than S_OK is passed through unchanged, including E_INVALIDARG,
            // RPC_E_DISCONNECTED and S_FALSE. In that case the four outputs are left untouched.
            if (found != S_OK) return found;
            *left = box[0];
            *top = box[1];
            *width = box[2];
            *height = box[3];
            return S_OK;
        },
        [] { return E_FAIL; });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::accNavigate(LONG, VARIANT, VARIANT* end) noexcept {
    return CallbackBoundary(
        [&] {
            // Optional, and superseded: readers reach the children by their
            // ids (AccessibleChildren) and by hit testing.
            if (end != nullptr) *end = Empty();
            return HRESULT{DISP_E_MEMBERNOTFOUND};
        },
        [] { return E_FAIL; });
}

// x and y are screen coordinates. For a point outside the client area, Answer has already set
// child to VT_EMPTY and the result is S_FALSE.
HRESULT STDMETHODCALLTYPE AccessibleObject::accHitTest(LONG x, LONG y, VARIANT* child) noexcept {
    return CallbackBoundary(
        [&] {
            if (child == nullptr) return E_POINTER;
            return Describe(Empty(), AccessibleQuestion::HitTest, nullptr, child, nullptr, {x, y});
        },
        [] { return E_FAIL; });
}

// No item has an action, so none can be performed.
HRESULT STDMETHODCALLTYPE AccessibleObject::accDoDefaultAction(VARIANT) noexcept {
    return CallbackBoundary([] { return HRESULT{DISP_E_MEMBERNOTFOUND}; }, [] { return E_FAIL; });
}

// Names and values are read-only: both setters report the member as absent.
HRESULT STDMETHODCALLTYPE AccessibleObject::put_accName(VARIANT, BSTR) noexcept {
    return CallbackBoundary([] { return HRESULT{DISP_E_MEMBERNOTFOUND}; }, [] { return E_FAIL; });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::put_accValue(VARIANT, BSTR) noexcept {
    return CallbackBoundary([] { return HRESULT{DISP_E_MEMBERNOTFOUND}; }, [] { return E_FAIL; });
}

AccessiblePublication::AccessiblePublication(SystemLibraries& libraries) noexcept : libraries_(libraries) {}

AccessiblePublication::~AccessiblePublication() {
    // Held by readers, the object outlives the window: it answers, at
    // once, that the window is gone.
    if (object_) object_->Publish({});
}

// True from the first Publish on, even if that snapshot held no items.
AccessiblePublication::operator bool() const noexcept { return static_cast<bool>(object_); }

void AccessiblePublication::Publish(HWND window, std::vector<AccessibleItem> items) {
    // Visibility is sampled at publishing time. Later changes show only through the next Publish.
    AccessibleSnapshot snapshot{std::move(items), {}, IsWindowVisible(window) != FALSE};
    POINT origin{0, 0};
    // Converting the client point (0, 0) to screen coordinates gives the client area's top-left
    // corner on the screen.
    ClientToScreen(window, &origin);
    snapshot.ClientOrigin = {origin.x, origin.y};
    // The object is created on the first Publish and reused afterwards, so every reader gets the
    // same object.
    if (!object_) object_.reset(new AccessibleObject(window, libraries_));
    // With no items, Answer returns 0 and DefWindowProc answers the request instead.
    shown_ = !snapshot.Items.empty();
    object_->Publish(std::move(snapshot));
}

LRESULT AccessiblePublication::Answer(WPARAM wParam) {
    if (!shown_) return 0;
    // wParam carries the request's flags through unchanged.
    return libraries_.LresultFromObject(kIAccessible, wParam, object_.get());
}

}  // namespace vx::window

#include "window/accessible_object.hpp"

#include <ole2.h>
#include <oleacc.h>

#include <string>
#include <vector>

#include "file/text_conversion.hpp"
#include "base/callback_boundary.hpp"
#include "window/application.hpp"
#include "window/com_reference.hpp"
#include "window/form.hpp"

namespace vx::window {
namespace {

// Defined here: the one the import library offers resolves to an import
// thunk, not to the GUID.
constexpr IID kIAccessible{0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
constexpr IID kIDispatch{0x00020400, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID kIUnknown{0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// COM interfaces have no virtual destructor: an object ends only through
// its own Release, never by a delete through the interface.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// The window's own OBJID_CLIENT object. Only the window's thread calls it
// (an apartment-threaded object: other processes reach it through COM's
// marshalling, delivered with the thread's messages).
class AccessibleObject final : public IAccessible {
public:
    AccessibleObject(HWND window, SystemLibraries& libraries) noexcept : window_(window), libraries_(libraries) {}
    AccessibleObject(const AccessibleObject&) = delete;
    AccessibleObject& operator=(const AccessibleObject&) = delete;
    ~AccessibleObject() = default;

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
    // What Describe tells of an item.
    enum class Ask { Name, Value, Role, State, Location, Count, Hit };

    // The form's items while its window lives; none once it is gone.
    std::vector<AccessibleItem> Items() const;
    // Tells one thing of the item a child id names (0: the window itself)
    // through the one output its question uses: S_OK, E_POINTER for no
    // output, E_INVALIDARG for no such child, RPC_E_DISCONNECTED once the
    // window is gone, DISP_E_MEMBERNOTFOUND for a value the item lacks.
    // Count (the children, in box[0]) and Hit (the child at the screen
    // point box[0], box[1], in number) ask of the whole window instead.
    HRESULT Describe(const VARIANT& child, Ask ask, BSTR* text, VARIANT* number, LONG* box) const;

    ULONG references_ = 1;
    HWND window_;
    SystemLibraries& libraries_;
};

#pragma GCC diagnostic pop

std::vector<AccessibleItem> AccessibleObject::Items() const {
    Form* form = Form::FromHandle(window_);
    if (form == nullptr) return {};
    return form->AccessibleItems();
}

VARIANT ChildId(long id) {
    VARIANT child;
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

VARIANT Empty() {
    VARIANT none;
    none.vt = VT_EMPTY;
    return none;
}

HRESULT AccessibleObject::Describe(const VARIANT& child, Ask ask, BSTR* text, VARIANT* number, LONG* box) const {
    if (text == nullptr && number == nullptr && box == nullptr) return E_POINTER;
    if (text != nullptr) *text = nullptr;
    if (number != nullptr) *number = Empty();
    const std::vector<AccessibleItem> items = Items();
    if (items.empty()) return RPC_E_DISCONNECTED;
    if (ask == Ask::Count) {
        box[0] = static_cast<LONG>(items.size() - 1);
        return S_OK;
    }
    if (ask == Ask::Hit) {
        POINT point{box[0], box[1]};
        ScreenToClient(window_, &point);
        RECT client{};
        GetClientRect(window_, &client);
        if (!PtInRect(&client, point)) return S_FALSE;
        long found = CHILDID_SELF;
        for (std::size_t i = 1; i < items.size(); ++i) {
            const Rect& bounds = items[i].Bounds;
            if (point.x >= bounds.Left && point.x < bounds.Right && point.y >= bounds.Top && point.y < bounds.Bottom)
                found = static_cast<long>(i);
        }
        *number = ChildId(found);
        return S_OK;
    }
    if (child.vt != VT_I4 || child.lVal < 0 || static_cast<std::size_t>(child.lVal) >= items.size())
        return E_INVALIDARG;
    const AccessibleItem& item = items[static_cast<std::size_t>(child.lVal)];
    switch (ask) {
    case Ask::Name:
    case Ask::Value: {
        if (ask == Ask::Value && !item.HasValue) return DISP_E_MEMBERNOTFOUND;
        const std::wstring wide = ScreenText(ask == Ask::Name ? item.Name : item.Value);
        *text = libraries_.SysAllocString(wide.c_str());
        return *text != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    case Ask::Role:
        *number = ChildId(static_cast<long>(item.Role));
        return S_OK;
    case Ask::State: {
        long flags = IsWindowVisible(window_) ? 0 : STATE_SYSTEM_INVISIBLE;
        if (item.Role != AccessibleRole::Client) flags |= STATE_SYSTEM_READONLY;
        *number = ChildId(flags);
        return S_OK;
    }
    case Ask::Location: {
        POINT origin{item.Bounds.Left, item.Bounds.Top};
        ClientToScreen(window_, &origin);
        box[0] = origin.x;
        box[1] = origin.y;
        box[2] = item.Bounds.Width();
        box[3] = item.Bounds.Height();
        return S_OK;
    }
    case Ask::Count:
    case Ask::Hit:
        break;  // answered above
    }
    return E_INVALIDARG;
}

// The answer of the texts no item has (description, help, ...).
HRESULT NoText(BSTR* text) {
    if (text == nullptr) return E_POINTER;
    *text = nullptr;
    return S_FALSE;
}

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

ULONG STDMETHODCALLTYPE AccessibleObject::AddRef() noexcept {
    return CallbackBoundary([&] { return ++references_; }, [&] { return references_; });
}

ULONG STDMETHODCALLTYPE AccessibleObject::Release() noexcept {
    return CallbackBoundary(
        [&] {
            const ULONG left = --references_;
            // A COM object owns itself: the last reference ends it.
            if (left == 0) delete this;
            return left;
        },
        [] { return ULONG{0}; });
}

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

HRESULT STDMETHODCALLTYPE AccessibleObject::get_accParent(IDispatch** parent) noexcept {
    return CallbackBoundary(
        [&] {
            if (parent == nullptr) return E_POINTER;
            // The window's frame, as the system describes it.
            void* frame = nullptr;
            const HRESULT result = libraries_.CreateStdAccessibleObject(window_, OBJID_WINDOW, kIDispatch, &frame);
            *parent = SUCCEEDED(result) ? static_cast<IDispatch*>(frame) : nullptr;
            return *parent != nullptr ? S_OK : S_FALSE;
        },
        [] { return E_FAIL; });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::get_accChildCount(LONG* count) noexcept {
    return CallbackBoundary([&] { return Describe(Empty(), Ask::Count, nullptr, nullptr, count); },
                            [] { return E_FAIL; });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::get_accChild(VARIANT, IDispatch** object) noexcept {
    return CallbackBoundary(
        [&] {
            if (object == nullptr) return E_POINTER;
            *object = nullptr;
            return S_FALSE;  // the children are simple elements, reached by their ids
        },
        [] { return E_FAIL; });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::get_accName(VARIANT child, BSTR* name) noexcept {
    return CallbackBoundary([&] { return Describe(child, Ask::Name, name, nullptr, nullptr); },
                            [] { return E_FAIL; });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::get_accValue(VARIANT child, BSTR* value) noexcept {
    return CallbackBoundary([&] { return Describe(child, Ask::Value, value, nullptr, nullptr); },
                            [] { return E_FAIL; });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::get_accDescription(VARIANT, BSTR* text) noexcept {
    return CallbackBoundary([&] { return NoText(text); }, [] { return E_FAIL; });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::get_accRole(VARIANT child, VARIANT* role) noexcept {
    return CallbackBoundary([&] { return Describe(child, Ask::Role, nullptr, role, nullptr); },
                            [] { return E_FAIL; });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::get_accState(VARIANT child, VARIANT* state) noexcept {
    return CallbackBoundary([&] { return Describe(child, Ask::State, nullptr, state, nullptr); },
                            [] { return E_FAIL; });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::get_accHelp(VARIANT, BSTR* text) noexcept {
    return CallbackBoundary([&] { return NoText(text); }, [] { return E_FAIL; });
}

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

HRESULT STDMETHODCALLTYPE AccessibleObject::get_accFocus(VARIANT* child) noexcept {
    return CallbackBoundary(
        [&] {
            if (child == nullptr) return E_POINTER;
            *child = Empty();
            return S_FALSE;
        },
        [] { return E_FAIL; });
}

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

HRESULT STDMETHODCALLTYPE AccessibleObject::accSelect(LONG, VARIANT) noexcept {
    return CallbackBoundary([] { return HRESULT{DISP_E_MEMBERNOTFOUND}; }, [] { return E_FAIL; });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                                        VARIANT child) noexcept {
    return CallbackBoundary(
        [&] {
            if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
            LONG box[4];
            const HRESULT found = Describe(child, Ask::Location, nullptr, nullptr, box);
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

HRESULT STDMETHODCALLTYPE AccessibleObject::accHitTest(LONG x, LONG y, VARIANT* child) noexcept {
    return CallbackBoundary(
        [&] {
            if (child == nullptr) return E_POINTER;
            LONG point[2] = {x, y};
            return Describe(Empty(), Ask::Hit, nullptr, child, point);
        },
        [] { return E_FAIL; });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::accDoDefaultAction(VARIANT) noexcept {
    return CallbackBoundary([] { return HRESULT{DISP_E_MEMBERNOTFOUND}; }, [] { return E_FAIL; });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::put_accName(VARIANT, BSTR) noexcept {
    return CallbackBoundary([] { return HRESULT{DISP_E_MEMBERNOTFOUND}; }, [] { return E_FAIL; });
}

HRESULT STDMETHODCALLTYPE AccessibleObject::put_accValue(VARIANT, BSTR) noexcept {
    return CallbackBoundary([] { return HRESULT{DISP_E_MEMBERNOTFOUND}; }, [] { return E_FAIL; });
}

}  // namespace

LRESULT AnswerAccessibleObject(Form& form, WPARAM wParam) {
    SystemLibraries& libraries = form.App().Libraries();
    // Made with its one reference, which ends here: LresultFromObject
    // takes the references the client needs.
    const ComReference<IAccessible> object(new AccessibleObject(form.Handle(), libraries));
    return libraries.LresultFromObject(kIAccessible, wParam, object.get());
}

}  // namespace vx::window

#pragma once

// Document templates of the main program.
//
// TClyDocTemplate is the template base of the trace views: an OWL document
// template that also carries a view mask, the set of recording contents
// for which its view makes sense (the bits of RawDataFile::ChannelsPresent:
// 0x000f EMG channel groups A to D, 0x0010 jaw-tracker translation, 0x0020
// jaw-tracker rotation, 0x0040 joint vibration, 0x0080 T-Scan data, 0x0100
// MatScan data). The document manager offers, and opens first, only views
// whose mask meets a recording's contents; a mask of 0 offers the view for
// no recording.
//
// TClyDocTemplateT<D, V> binds it to one document class and one view class.
// Its view name is the template's description (not the view class's own
// name), so two templates of one pair with different descriptions are
// told apart by name. Pairs that are only opened by key use the plain
// OWL::TDocTemplateT and have no mask.

#include "platform/owl/DocView.h"
#include "platform/owl/Module.h"

#include <cstdint>

namespace calyra {

// Template flags the main program registers with (OWL's meanings).
constexpr long kTemplateAutoDeleteSingleView = OWL::dtAutoDelete | OWL::dtSingleView;
constexpr long kTemplateHiddenSingleView = kTemplateAutoDeleteSingleView | OWL::dtHidden;
constexpr long kTemplateHidden = OWL::dtAutoDelete | OWL::dtHidden;

// View mask bits: the contents of a recording.
constexpr std::uint16_t kContentsEMG = 0x000f;
constexpr std::uint16_t kContentsTranslation = 0x0010;
constexpr std::uint16_t kContentsRotation = 0x0020;
constexpr std::uint16_t kContentsVibration = 0x0040;
constexpr std::uint16_t kContentsTScan = 0x0080;
constexpr std::uint16_t kContentsMatScan = 0x0100;

} // namespace calyra

class TClyDocTemplate : public OWL::TDocTemplate {
public:
    // The OWL template of description, key (filter), directory, default
    // extension, flags and module, with the view mask.
    TClyDocTemplate(const char* description, const char* filter, const char* directory,
                    const char* defaultExt, std::uint16_t viewMask, long flags,
                    OWL::TModule* module)
        : OWL::TDocTemplate(description, filter, directory, defaultExt, flags, module),
          ViewMask(viewMask) {}

    // A template of the same registration (description, key, directory,
    // default extension and flags) as `other`, of module `module`; it keeps
    // `other`'s view mask. Cloning uses it.
    TClyDocTemplate(const OWL::TDocTemplate& other, OWL::TModule* module, std::uint16_t viewMask)
        : OWL::TDocTemplate(other.GetDescription(), other.GetFileFilter(), other.GetDirectory(),
                            other.GetDefaultExt(), other.GetFlags(), module),
          ViewMask(viewMask) {}

    std::uint16_t GetViewMask() const { return ViewMask; }

private:
    const std::uint16_t ViewMask;
};

// The template of document class D (constructed with its parent document)
// and view class V (constructed over a D with no parent window: V(D&,
// TWindow*), where V may take any base of D).
template <class D, class V>
class TClyDocTemplateT : public TClyDocTemplate {
public:
    using TClyDocTemplate::TClyDocTemplate;

    OWL::TDocument* ConstructDoc(OWL::TDocument* parent = nullptr) override { return new D(parent); }
    OWL::TView* ConstructView(OWL::TDocument& doc) override { return ConstructTypedView(doc); }
    OWL::TDocument* IsMyKindOfDoc(OWL::TDocument& doc) override { return dynamic_cast<D*>(&doc); }
    OWL::TView* IsMyKindOfView(OWL::TView& view) override { return IsMyKindOfTypedView(view); }
    const char* GetViewName() override { return GetDescription(); }

    // The typed forms: a new V over the document (null when the document
    // is not a D), and the view as a V (null when it is none).
    V* ConstructTypedView(OWL::TDocument& doc) {
        D* typed = dynamic_cast<D*>(&doc);
        return typed ? new V(*typed, nullptr) : nullptr;
    }
    V* IsMyKindOfTypedView(OWL::TView& view) { return dynamic_cast<V*>(&view); }

    // A copy of this template for another module (the caller owns it).
    TClyDocTemplateT* Clone(OWL::TModule* module) const {
        return new TClyDocTemplateT(*this, module, GetViewMask());
    }

    // The older creation forms: a new top-level D on `path` made as the
    // document manager makes documents (opened when the template says so,
    // with its first view unless dtNoAutoView); and a new V over the
    // document, registered with it. Null without a document manager or
    // when the document or view is not usable.
    OWL::TDocument* CreateDoc(const char* path, long flags = 0) {
        return GetDocManager() ? GetDocManager()->CreateDoc(this, path, nullptr, flags) : nullptr;
    }
    OWL::TView* CreateView(OWL::TDocument& doc, long /*flags*/ = 0) {
        return GetDocManager() ? GetDocManager()->CreateView(doc, this) : nullptr;
    }
};

#include "CTestKeyLogView.h"

#include "CTestKeyLogDoc.h"
#include "KeyLogHost.h"
#include "ResourceModule.h"
#include "documents/DocumentTexts.h"

namespace {

constexpr COLORREF kNoColor = 0xFF000000;
constexpr COLORREF kDefaultBackColor = 0xC8D0D4;
constexpr int32_t kDefaultHeight = 480; // 24 points

COLORREF g_lastBackColor = kNoColor;

} // namespace

CTestKeyLogView::CTestKeyLogView(QWidget* parent) : RichEditView(parent)
{
    RichEdit& edit = GetRichEditCtrl();
    CharFormat format;
    format.dwMask = CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_CHARSET;
    format.yHeight = kDefaultHeight;
    format.crTextColor = 0;
    format.bCharSet = ANSI_CHARSET;
    format.SetFaceName(ResourceModule::LoadString(DocStringId::KeyLogFace));
    edit.SetDefaultCharFormat(format);

    m_cfDefault = edit.GetDefaultCharFormat();
    m_cfDefault.dwMask =
        CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_CHARSET | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
    m_cfDefault.dwEffects = 0;
    m_cfDefault.crTextColor = 0;
    m_cfDefault.yHeight = kDefaultHeight;
    m_cfDefault.bCharSet = ANSI_CHARSET;
    edit.SetDefaultCharFormat(m_cfDefault);
    edit.SetModify(false);
    m_bUndoSaved = false;
}

CTestKeyLogView::~CTestKeyLogView() = default;

CTestKeyLogDoc* CTestKeyLogView::GetKeyLogDoc() const
{
    return dynamic_cast<CTestKeyLogDoc*>(GetDocument());
}

void CTestKeyLogView::ResetLastBackColor()
{
    g_lastBackColor = kNoColor;
}

void CTestKeyLogView::OnInitialUpdate()
{
    RichEditView::OnInitialUpdate();
    UpdateBackColor(true);
    m_cfDefault = GetRichEditCtrl().GetDefaultCharFormat();
}

void CTestKeyLogView::UpdateBackColor(bool force)
{
    CTestKeyLogDoc* document = GetKeyLogDoc();
    if (!document)
        return;
    KeyLogHost* host = KeyLogHostOf();
    const COLORREF color = host ? host->GetKeyLogBackColor() : kDefaultBackColor;
    if (color == g_lastBackColor && !force)
        return;
    m_bSelfChange = true;
    const bool modified = document->IsModified();
    GetRichEditCtrl().SetBackgroundColor(color);
    viewport()->update();
    g_lastBackColor = color;
    document->SetModifiedFlag(modified);
    m_bSelfChange = false;
}

void CTestKeyLogView::ClearKeyHighlight()
{
    CTestKeyLogDoc* document = GetKeyLogDoc();
    if (!document)
        return;
    RichEdit& edit = GetRichEditCtrl();
    const bool modified = document->IsModified();
    edit.SetRedraw(false);
    CharFormat black;
    black.dwMask = CFM_COLOR;
    black.crTextColor = 0;
    edit.SetCharFormatAll(black);
    edit.SetRedraw(true);
    document->SetModifiedFlag(modified);
    edit.EmptyUndoBuffer();
    m_bUndoSaved = false;
    m_bRedoAllowed = false;
}

int CTestKeyLogView::CollectKeyPositions()
{
    m_arKeyPos.clear();
    m_bKeyPosValid = false;
    return 0;
}

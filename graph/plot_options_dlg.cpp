// The graph options sheet.
#include "graph/plot_options_dlg.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QPixmap>
#include <QVBoxLayout>

#include <memory>
#include <new>

#include "resources/toolbar_icons.h"

namespace velamor {

// The constructor builds all five pages as tabs of the sheet. A change on any page enables Apply
// through that page's sheet_changed.
CPlotopt::CPlotopt(PlotEditTarget* target, QWidget* parent) : QDialog(parent), target_(target) {
  setWindowTitle(QString::fromWCharArray(kOptionsCaption));
  setWindowIcon(QIcon(QPixmap(icon_graph_options_xpm)));
  auto* layout = new QVBoxLayout(this);
  tabs = new QTabWidget(this);
  curve_page = new CPlotoptCurve(target, tabs);
  axis_page = new CPlotoptAxis(target, tabs);
  line_page = new CPlotoptLine(target, tabs);
  scale_page = new CPlotoptScale(target, tabs);
  general_page = new CPlotoptGeneral(target, tabs);
  for (int i = 0; i < kOptionsPageCount; ++i) {
    OptionsPageWidget* p = Page(i);
    tabs->addTab(p, p->Caption());
    p->SetColorServices(target != nullptr ? target->Questions() : nullptr, nullptr);
    p->Model()->sheet_changed = [this] { apply_button->setEnabled(true); };
  }
  layout->addWidget(tabs);
  auto* row = new QHBoxLayout;
  row->addStretch();
  ok_button = new QPushButton(QStringLiteral("OK"), this);
  ok_button->setObjectName(QStringLiteral("ok"));
  cancel_button = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_button->setObjectName(QStringLiteral("cancel"));
  apply_button = new QPushButton(QStringLiteral("&Apply"), this);
  apply_button->setObjectName(QStringLiteral("apply"));
  for (QPushButton* b : {ok_button, cancel_button, apply_button}) {
    // With auto-default off on all three buttons, OK stays the only default button, so Enter
    // always triggers OK.
    b->setAutoDefault(false);
    row->addWidget(b);
  }
  ok_button->setDefault(true);
  apply_button->setEnabled(false);
  layout->addLayout(row);
  connect(ok_button, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
  connect(apply_button, &QPushButton::clicked, this, [this] { ApplyPages(); });
  connect(tabs, &QTabWidget::currentChanged, this, [this](int i) { OnTabChanged(i); });
}

// This maps the sheet's page constants to the page widgets and returns null for any other index.
// The loops over 0 to kOptionsPageCount rely on every index in that range having a page.
OptionsPageWidget* CPlotopt::Page(int index) const {
  switch (index) {
    case kOptionsCurve: return curve_page;
    case kOptionsAxes: return axis_page;
    case kOptionsLine: return line_page;
    case kOptionsScale: return scale_page;
    case kOptionsGeneral: return general_page;
    default: return nullptr;
  }
}

// Each page gets the target's prompter together with the status log for its colour services.
void CPlotopt::SetStatusLog(OutputLog* status) {
  for (int i = 0; i < kOptionsPageCount; ++i)
    Page(i)->SetColorServices(target_ != nullptr ? target_->Questions() : nullptr, status);
}

// The requested curve and axis are preselected in the pages' fields. For example, axis 1 sets
// choice to {0,1,0,0} on both the Axes and the Scale page. The modified and loaded marks are
// cleared so that an earlier showing does not count as a change.
void CPlotopt::Prepare(int page, int curve, int axis) {
  curve_page->page.f.current_curve = curve;
  for (int i = 0; i < 4; ++i) {
    axis_page->page.f.choice[i] = i == axis ? 1 : 0;
    scale_page->page.f.choice[i] = i == axis ? 1 : 0;
  }
  line_page->page.f.horizontal = 1;
  line_page->page.f.vertical = 0;
  for (int i = 0; i < kOptionsPageCount; ++i) {
    Page(i)->Model()->modified = 0;
    Page(i)->Model()->loaded = 0;
  }
  const int first = FirstOptionsPage(target_ != nullptr ? target_->Plot() : nullptr, page);
  // switching_ makes OnTabChanged ignore this programmatic switch, so no page is asked to validate
  // itself here.
  switching_ = true;
  tabs->setCurrentIndex(first);
  switching_ = false;
  shown_ = first;
}

// shown_ holds the page that was on screen before the change. That page must accept being left
// through KillActive, and a refusal switches the tabs straight back to it.
void CPlotopt::OnTabChanged(int index) {
  if (switching_) return;
  OptionsPageWidget* left = Page(shown_);
  if (left != nullptr && left->Created() && !left->KillActive()) {
    // The page refused to be left: it stays shown.
    switching_ = true;
    tabs->setCurrentIndex(shown_);
    switching_ = false;
    return;
  }
  shown_ = index;
}

// The visible page is validated first. Then each created page is applied in sheet order, and the
// first refusal shows that page and stops, leaving the later pages unapplied. Apply is disabled
// only after every page has succeeded.
bool CPlotopt::ApplyPages() {
  OptionsPageWidget* current = Page(tabs->currentIndex());
  if (current != nullptr && current->Created() && !current->KillActive()) return false;
  for (int i = 0; i < kOptionsPageCount; ++i) {
    OptionsPageWidget* p = Page(i);
    if (!p->Created()) continue;
    if (!p->Model()->OnApply()) {
      switching_ = true;
      tabs->setCurrentIndex(i);
      switching_ = false;
      shown_ = i;
      return false;
    }
  }
  apply_button->setEnabled(false);
  return true;
}

// The sheet only closes through OK when every created page has applied.
void CPlotopt::OnOK() {
  if (ApplyPages()) accept();
}

void CPlotopt::closeEvent(QCloseEvent* event) {
  // Pages never created stay null, so CloseOptionsSheet skips them. The close proceeds whatever
  // the user answers.
  OptionsPage* pages[kOptionsPageCount] = {};
  for (int i = 0; i < kOptionsPageCount; ++i)
    if (Page(i)->Created()) pages[i] = Page(i)->Model();
  CloseOptionsSheet(pages, target_);
  QDialog::closeEvent(event);
}

bool RunPlotOptions(PlotEditTarget* target, int page, int curve, int axis, QWidget* parent, OutputLog* status) {
  // Without a plot nothing is shown, and the call still returns true. It returns false only when
  // the sheet cannot be allocated.
  if (target == nullptr || target->Plot() == nullptr) return true;  // nothing to show
  std::unique_ptr<CPlotopt> sheet;
  try {
    sheet = std::make_unique<CPlotopt>(target, parent);
  } catch (const std::bad_alloc&) {
    return false;
  }
  sheet->SetStatusLog(status);
  sheet->Prepare(page, curve, axis);
  sheet->exec();
  return true;
}

}  // namespace velamor

// The build step that turns the manual's text files into the help PDFs the
// program opens. It reads a light text markup, lays it out with
// QTextDocument on A4 pages and writes the pages through QPdfWriter, with a
// title page, a table of contents with page numbers, running heads and page
// numbers. Beside each PDF it writes the list of its chapters and sections
// with their pages, and on request pictures of its pages as PNG files.
//
// The markup, line by line:
//   # Title            a chapter: starts a page, listed in the contents
//   ## Title           a section, listed in the contents
//   ### Title          a subsection
//   - text             a bullet item (following lines indented by two
//                      blanks continue it)
//   1. text            a numbered item
//   | a | b |          a table row; the first row is the heading, a row of
//                      dashes (|---|---|) is left out; "\|" is a bar in a cell
//   ```                starts or ends a block of literal text (tabs stop
//                      every 16 characters)
//   ![Caption](file.png)      a picture from the pictures folder, its
//   ![Caption](file.png|60)   natural size, or 60 % of the text width
//   Note: text         a paragraph set off as a note
//   anything else      paragraph text; a blank line ends the paragraph
// Inside text: `literal` and **bold**.
//
// velamor_manual --title T --pictures DIR --pdf OUT.pdf --chapters OUT.txt
//                [--cover PICTURE] [--pages-png DIR] FILE...
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextList>
#include <QTextDocument>
#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Layout units: pixels at 96 per inch; painting scales them to the device.
constexpr double kLayoutDpi = 96.0;
constexpr double kHeadHeight = 34.0;  // room above the text for the running head
constexpr double kFootHeight = 30.0;  // room below it for the page number

enum HeadingLevel { kChapter = 1, kSection = 2, kSubsection = 3 };

struct Heading {
  int level = 0;
  QString title;
  int page = 0;  // 1-based; 0 until laid out
};

struct Options {
  QString title;
  QString pictures;
  QString pdf;
  QString chapters;
  QString pages_png;
  QString cover;             // a picture of the title page, from the pictures folder
  double cover_width = 0.0;  // its width in layout units, set once the page is known
  QStringList files;
};

QString Escape(const QString& text) { return text.toHtmlEscaped(); }

// Inline markup of one line of text: `literal` and **bold**.
QString Inline(const QString& text) {
  QString out;
  int i = 0;
  bool bold = false;
  while (i < text.size()) {
    if (text[i] == '`') {
      const int end = text.indexOf('`', i + 1);
      if (end > i) {
        out += "<code>" + Escape(text.mid(i + 1, end - i - 1)).replace(' ', "&nbsp;") + "</code>";
        i = end + 1;
        continue;
      }
    }
    if (text.mid(i, 2) == "**") {
      out += bold ? "</b>" : "<b>";
      bold = !bold;
      i += 2;
      continue;
    }
    // A run of blanks stays as typed (menu texts may hold two).
    if (text[i] == ' ' && i > 0 && text[i - 1] == ' ')
      out += "&nbsp;";
    else
      out += Escape(QString(text[i]));
    ++i;
  }
  if (bold) out += "</b>";
  return out;
}

QStringList SplitRow(const QString& line) {
  QString body = line.trimmed();
  if (body.startsWith('|')) body.remove(0, 1);
  if (body.endsWith('|') && !body.endsWith("\\|")) body.chop(1);
  QStringList cells;
  QString cell;
  for (int i = 0; i < body.size(); ++i) {
    if (body[i] == '\\' && i + 1 < body.size() && body[i + 1] == '|') {
      cell += '|';
      ++i;
    } else if (body[i] == '|') {
      cells << cell.trimmed();
      cell.clear();
    } else {
      cell += body[i];
    }
  }
  cells << cell.trimmed();
  return cells;
}

// Literal text keeps its columns: a tab goes on to the next multiple of 16
// characters (room for a number such as 1.000000e+02 and a blank).
QString ExpandTabs(const QString& line) {
  constexpr int kTabWidth = 16;
  QString out;
  for (QChar c : line) {
    if (c == '\t') {
      do out += ' ';
      while (out.size() % kTabWidth != 0);
    } else {
      out += c;
    }
  }
  return out;
}

bool IsDashRow(const QString& line) {
  static const QRegularExpression dashes(R"(^\s*\|?\s*:?-{3,}:?\s*(\|\s*:?-{3,}:?\s*)*\|?\s*$)");
  return dashes.match(line).hasMatch();
}

// The manual's text as HTML for QTextDocument, the headings collected on
// the way. `toc` is the contents table to put after the title.
class Converter {
 public:
  Converter(const Options& options, double text_width, QTextDocument* doc)
      : options_(options), text_width_(text_width), doc_(doc) {}

  bool Convert(const QStringList& lines);
  const std::vector<Heading>& Headings() const { return headings_; }
  const QString& Html() const { return html_; }

 private:
  void Flush();
  void Picture(const QString& caption, const QString& file_and_width);
  void Table();
  void HeadingLine(int level, const QString& title);

  const Options& options_;
  double text_width_;
  QTextDocument* doc_;
  std::vector<Heading> headings_;
  QString html_;
  QStringList paragraph_;
  QString list_kind_;  // "ul", "ol" or empty
  QStringList items_;
  QStringList table_;
  int figure_ = 0;
  bool ok_ = true;
};

void Converter::Flush() {
  if (!paragraph_.isEmpty()) {
    const QString text = paragraph_.join(' ');
    if (text.startsWith("Note:"))
      html_ += "<table class=note width=\"100%\" cellpadding=6><tr><td>" + Inline(text) + "</td></tr></table>\n";
    else
      html_ += "<p>" + Inline(text) + "</p>\n";
    paragraph_.clear();
  }
  if (!items_.isEmpty()) {
    html_ += "<" + list_kind_ + ">";
    for (const QString& item : items_) html_ += "<li>" + Inline(item) + "</li>";
    html_ += "</" + list_kind_ + ">\n";
    items_.clear();
    list_kind_.clear();
  }
  if (!table_.isEmpty()) Table();
}

void Converter::Table() {
  html_ += "<table class=grid width=\"100%\" cellspacing=0 cellpadding=3 border=1>\n";
  bool head = true;
  for (const QString& row : table_) {
    if (IsDashRow(row)) continue;
    html_ += "<tr>";
    for (const QString& cell : SplitRow(row))
      html_ += head ? "<th align=left>" + Inline(cell) + "</th>" : "<td>" + Inline(cell) + "</td>";
    html_ += "</tr>\n";
    head = false;
  }
  html_ += "</table>\n";
  table_.clear();
}

void Converter::Picture(const QString& caption, const QString& file_and_width) {
  QString file = file_and_width;
  double percent = 0.0;
  if (const int bar = file_and_width.indexOf('|'); bar >= 0) {
    file = file_and_width.left(bar);
    percent = file_and_width.mid(bar + 1).toDouble();
  }
  const QString path = QDir(options_.pictures).filePath(file);
  QImage image(path);
  if (image.isNull()) {
    std::fprintf(stderr, "velamor_manual: the picture %s cannot be read\n", qPrintable(path));
    ok_ = false;
    return;
  }
  doc_->addResource(QTextDocument::ImageResource, QUrl("picture:" + file), image);
  double width = percent > 0.0 ? text_width_ * percent / 100.0 : image.width() * 0.8;
  if (width > text_width_) width = text_width_;
  ++figure_;
  html_ += QString("<p align=center class=figure><img src=\"picture:%1\" width=\"%2\"></p>\n")
               .arg(file)
               .arg(int(width));
  html_ += QString("<p align=center class=caption>Figure %1. %2</p>\n").arg(figure_).arg(Inline(caption));
}

void Converter::HeadingLine(int level, const QString& title) {
  headings_.push_back({level, title, 0});
  const int index = int(headings_.size()) - 1;
  // The heading's number goes into the anchor so its block can be found.
  const QString tag = QString("h%1").arg(level);
  const QString style = level == kChapter ? " style=\"page-break-before: always\"" : "";
  html_ += QString("<%1%2><a name=\"heading%3\"></a>%4</%1>\n").arg(tag, style).arg(index).arg(Escape(title));
}

bool Converter::Convert(const QStringList& lines) {
  static const QRegularExpression heading(R"(^(#{1,3})\s+(.*)$)");
  static const QRegularExpression picture(R"(^!\[(.*)\]\((.*)\)\s*$)");
  static const QRegularExpression bullet(R"(^[-*]\s+(.*)$)");
  static const QRegularExpression number(R"(^\d+\.\s+(.*)$)");
  bool literal = false;
  QStringList literal_lines;
  for (const QString& raw : lines) {
    QString line = raw;
    line.remove('\r');
    if (line.trimmed().startsWith("```")) {
      if (literal) {
        html_ += "<table class=code width=\"100%\" cellpadding=5><tr><td><pre>" + Escape(literal_lines.join('\n')) +
                 "</pre></td></tr></table>\n";
        literal_lines.clear();
      } else {
        Flush();
      }
      literal = !literal;
      continue;
    }
    if (literal) {
      literal_lines << ExpandTabs(line);
      continue;
    }
    if (line.trimmed().isEmpty()) {
      Flush();
      continue;
    }
    QRegularExpressionMatch m;
    if ((m = heading.match(line)).hasMatch()) {
      Flush();
      HeadingLine(int(m.captured(1).size()), m.captured(2).trimmed());
    } else if ((m = picture.match(line)).hasMatch()) {
      Flush();
      Picture(m.captured(1), m.captured(2));
    } else if (line.trimmed().startsWith('|')) {
      if (!paragraph_.isEmpty() || !items_.isEmpty()) Flush();
      table_ << line;
    } else if ((m = bullet.match(line)).hasMatch() && table_.isEmpty()) {
      if (!paragraph_.isEmpty() || list_kind_ != "ul") Flush();
      list_kind_ = "ul";
      items_ << m.captured(1);
    } else if ((m = number.match(line)).hasMatch() && table_.isEmpty()) {
      if (!paragraph_.isEmpty() || list_kind_ != "ol") Flush();
      list_kind_ = "ol";
      items_ << m.captured(1);
    } else if (!items_.isEmpty() && line.startsWith("  ")) {
      items_.last() += ' ' + line.trimmed();
    } else {
      if (!items_.isEmpty() || !table_.isEmpty()) Flush();
      paragraph_ << line.trimmed();
    }
  }
  if (literal) {
    std::fprintf(stderr, "velamor_manual: a block of literal text is not closed\n");
    ok_ = false;
  }
  Flush();
  return ok_;
}

const char* kStyle = R"(
  body { font-family: 'DejaVu Serif'; font-size: 10pt; }
  p { margin-top: 0px; margin-bottom: 7px; }
  h1 { font-family: 'DejaVu Sans'; font-size: 20pt; font-weight: bold; color: #1f3c66;
       margin-top: 0px; margin-bottom: 14px; }
  h2 { font-family: 'DejaVu Sans'; font-size: 13pt; font-weight: bold; color: #1f3c66;
       margin-top: 16px; margin-bottom: 6px; }
  h3 { font-family: 'DejaVu Sans'; font-size: 11pt; font-weight: bold; color: #333333;
       margin-top: 11px; margin-bottom: 4px; }
  code { font-family: 'DejaVu Sans Mono'; font-size: 9pt; color: #202020; }
  pre { font-family: 'DejaVu Sans Mono'; font-size: 8.5pt; margin: 0px; }
  li { margin-bottom: 3px; }
  table.grid { border-color: #9aa6b4; border-style: solid; border-collapse: collapse;
               margin-top: 2px; margin-bottom: 9px; font-size: 9pt; }
  th { background-color: #e4eaf2; font-family: 'DejaVu Sans'; font-size: 9pt; }
  table.code { background-color: #f1f3f6; margin-top: 2px; margin-bottom: 9px; }
  table.note { background-color: #fdf6e0; margin-top: 2px; margin-bottom: 9px; }
  p.figure { margin-top: 6px; margin-bottom: 2px; }
  p.caption { font-family: 'DejaVu Sans'; font-size: 8.5pt; color: #444444; margin-bottom: 12px; }
  p.title { font-family: 'DejaVu Sans'; font-size: 30pt; font-weight: bold; color: #1f3c66; }
  p.subtitle { font-family: 'DejaVu Sans'; font-size: 13pt; color: #444444; }
  td.toc1 { font-family: 'DejaVu Sans'; font-weight: bold; padding-top: 5px; }
  td.toc2 { padding-left: 18px; }
)";

// The title page and the contents, with the pages found so far.
QString FrontMatter(const Options& options, const std::vector<Heading>& headings) {
  QString html = "<p>&nbsp;<br>&nbsp;<br>&nbsp;<br>&nbsp;</p>\n";
  html += "<p class=title>" + Escape(options.title) + "</p>\n";
  html += "<p class=subtitle>Velamor, the analysis of admittance spectra</p>\n";
  if (!options.cover.isEmpty())
    html += "<p>&nbsp;<br>&nbsp;</p><p align=center><img src=\"picture:" + options.cover + "\" width=\"" +
            QString::number(int(options.cover_width)) + "\"></p>\n";
  html += "<h2 style=\"page-break-before: always\">Contents</h2>\n<table width=\"100%\" cellspacing=0 cellpadding=1>\n";
  for (const Heading& h : headings) {
    if (h.level > kSection) continue;
    const QString cls = h.level == kChapter ? "toc1" : "toc2";
    html += QString("<tr><td class=%1>%2</td><td class=%1 align=right width=\"40\">%3</td></tr>\n")
                .arg(cls, Escape(h.title))
                .arg(h.page);
  }
  return html + "</table>\n";
}

QString DocumentHtml(const Options& options, const std::vector<Heading>& headings, const QString& body) {
  return QString("<html><head><style>%1</style></head><body>").arg(kStyle) + FrontMatter(options, headings) + body +
         "</body></html>";
}

// The page of each heading, found through its anchor; false when one is
// missing.
bool FindPages(QTextDocument* doc, std::vector<Heading>* headings) {
  const double page_height = doc->pageSize().height();
  int found = 0;
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat format = it.fragment().charFormat();
      if (!format.isAnchor()) continue;
      for (const QString& name : format.anchorNames()) {
        if (!name.startsWith("heading")) continue;
        const size_t index = name.mid(7).toUInt();
        if (index >= headings->size()) continue;
        const QRectF rect = doc->documentLayout()->blockBoundingRect(block);
        (*headings)[index].page = int(rect.top() / page_height) + 1;
        ++found;
      }
    }
  }
  return found == int(headings->size());
}

struct PageGeometry {
  double width = 0;   // layout units
  double body = 0;    // height of the text part of a page, layout units
};

// The layout draws, besides the lines that overlap the clip it is given,
// the last line of a paragraph that ends above the clip and a line that
// starts exactly at its bottom. Hidden by the painter's clip, such a line
// would still be text of the page in the PDF, found twice by a search. So
// no paragraph runs over a page break: one that does is split there into
// two paragraphs that look as the one did (no margin between them, the
// second part no new list item), and each page's clip keeps clear of the
// pages beside it.
void SplitBlock(QTextDocument* doc, const QTextBlock& block, int at) {
  QTextBlockFormat first = block.blockFormat();
  QTextBlockFormat rest = first;
  first.setBottomMargin(0);
  rest.setTopMargin(0);
  QTextList* list = block.textList();
  QTextCursor cursor(doc);
  cursor.beginEditBlock();
  cursor.setPosition(block.position());
  cursor.setBlockFormat(first);
  cursor.setPosition(block.position() + at);
  cursor.insertBlock(rest);
  if (list != nullptr) {
    list->remove(cursor.block());
    rest = cursor.blockFormat();
    rest.setIndent(list->format().indent());
    cursor.setBlockFormat(rest);
  }
  cursor.endEditBlock();
}

// The page (0-based) of each line is where its top lies. The layout keeps
// most lines off the page breaks, but not every one (a paragraph after a
// table can start a few units above a break and end below it); such a line
// is moved to the next page, by its paragraph's top margin where it is the
// paragraph's first line and by a split before it otherwise.
bool SplitOneBlockAtAPageBreak(QTextDocument* doc, double page_height) {
  QAbstractTextDocumentLayout* layout = doc->documentLayout();
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    const QTextLayout* lines = block.layout();
    if (lines == nullptr || lines->lineCount() < 1) continue;
    const double top = layout->blockBoundingRect(block).top();
    const int first_page = int((top + lines->lineAt(0).y()) / page_height);
    for (int i = 0; i < lines->lineCount(); ++i) {
      const QTextLine line = lines->lineAt(i);
      const double line_top = top + line.y();
      const int page = int(line_top / page_height);
      const double page_end = (page + 1) * page_height;
      const bool across = line_top + line.height() > page_end + 0.01;
      if (i == 0 && across) {
        QTextBlockFormat format = block.blockFormat();
        format.setTopMargin(format.topMargin() + (page_end - line_top) + 0.5);
        QTextCursor(block).setBlockFormat(format);
        return true;
      }
      if (i > 0 && (page != first_page || across)) {
        SplitBlock(doc, block, line.textStart());
        return true;
      }
    }
  }
  return false;
}

void SplitBlocksAtPageBreaks(QTextDocument* doc, double page_height) {
  for (int guard = 0; guard < 10000 && SplitOneBlockAtAPageBreak(doc, page_height); ++guard) {
  }
}

// One page: running head (chapter title and program name), the text, the
// page number. `scale` takes layout units to the painter's.
void PaintPage(QPainter* painter, QTextDocument* doc, const PageGeometry& geometry, int page,
               const QString& chapter, double scale) {
  painter->save();
  painter->scale(scale, scale);
  QFont small("DejaVu Sans");
  small.setPixelSize(11);
  painter->setFont(small);
  painter->setPen(QColor(0x55, 0x55, 0x55));
  if (page > 1 && !chapter.isEmpty()) {
    const QRectF head(0, 0, geometry.width, kHeadHeight - 12);
    painter->drawText(head, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, chapter);
    painter->drawText(head, Qt::AlignRight | Qt::AlignBottom | Qt::TextSingleLine, "Velamor");
    painter->setPen(QPen(QColor(0x9a, 0xa6, 0xb4), 0.8));
    painter->drawLine(QPointF(0, kHeadHeight - 8), QPointF(geometry.width, kHeadHeight - 8));
  }
  if (page > 1) {
    painter->setPen(QColor(0x55, 0x55, 0x55));
    const QRectF foot(0, kHeadHeight + geometry.body + 8, geometry.width, kFootHeight - 8);
    painter->drawText(foot, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, QString::number(page));
  }
  painter->translate(0, kHeadHeight);
  const QRectF view(0, 0, geometry.width, geometry.body);
  painter->setClipRect(view);
  painter->translate(0, -(page - 1) * geometry.body);
  // Clear of the line that ends the page before and of the one that starts
  // the next (see SplitBlocksAtPageBreaks).
  constexpr double kHair = 0.25;
  QAbstractTextDocumentLayout::PaintContext context;
  context.clip = QRectF(0, (page - 1) * geometry.body + kHair, geometry.width, geometry.body - 2 * kHair);
  context.palette.setColor(QPalette::Text, Qt::black);
  doc->documentLayout()->draw(painter, context);
  painter->restore();
}

QString ChapterOfPage(const std::vector<Heading>& headings, int page) {
  QString title;
  for (const Heading& h : headings)
    if (h.level == kChapter && h.page <= page) title = h.title;
  return title;
}

bool ParseArguments(const QStringList& args, Options* options) {
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    auto value = [&](QString* out) {
      if (i + 1 >= args.size()) return false;
      *out = args[++i];
      return true;
    };
    bool ok = true;
    if (a == "--title") ok = value(&options->title);
    else if (a == "--pictures") ok = value(&options->pictures);
    else if (a == "--pdf") ok = value(&options->pdf);
    else if (a == "--chapters") ok = value(&options->chapters);
    else if (a == "--pages-png") ok = value(&options->pages_png);
    else if (a == "--cover") ok = value(&options->cover);
    else options->files << a;
    if (!ok) return false;
  }
  return !options->pdf.isEmpty() && !options->files.isEmpty();
}

bool ReadLines(const QStringList& files, QStringList* lines) {
  for (const QString& name : files) {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "velamor_manual: %s cannot be read\n", qPrintable(name));
      return false;
    }
    *lines << QString::fromUtf8(file.readAll()).split('\n');
    *lines << QString();
  }
  return true;
}

bool WriteChapters(const QString& path, const std::vector<Heading>& headings, int pages) {
  QString text;
  for (const Heading& h : headings) {
    if (h.level > kSection) continue;
    text += QString("%1\t%2\t%3\n").arg(h.level == kChapter ? "chapter" : "section").arg(h.page).arg(h.title);
  }
  text += QString("pages\t%1\n").arg(pages);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return file.write(text.toUtf8()) >= 0;
}

int Render(Options options) {
  QStringList lines;
  if (!ReadLines(options.files, &lines)) return 1;

  QDir().mkpath(QFileInfo(options.pdf).absolutePath());
  QPdfWriter writer(options.pdf + ".part");
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(QMarginsF(20, 14, 20, 12), QPageLayout::Millimeter);
  writer.setResolution(300);
  writer.setTitle(options.title);
  writer.setCreator("Velamor");
  const QRectF paint = writer.pageLayout().paintRectPixels(int(kLayoutDpi));
  PageGeometry geometry{paint.width(), paint.height() - kHeadHeight - kFootHeight};

  QTextDocument doc;
  doc.setDocumentMargin(0);
  doc.setPageSize(QSizeF(geometry.width, geometry.body));
  QFont body("DejaVu Serif");
  body.setPointSizeF(10);
  doc.setDefaultFont(body);

  Converter converter(options, geometry.width, &doc);
  if (!converter.Convert(lines)) return 1;
  if (!options.cover.isEmpty()) {
    const QImage cover(QDir(options.pictures).filePath(options.cover));
    if (cover.isNull()) {
      std::fprintf(stderr, "velamor_manual: the picture %s cannot be read\n", qPrintable(options.cover));
      return 1;
    }
    doc.addResource(QTextDocument::ImageResource, QUrl("picture:" + options.cover), cover);
    options.cover_width = std::min(geometry.width * 0.85, cover.width() * 0.9);
  }
  std::vector<Heading> headings = converter.Headings();
  // The contents take their place with every page as 0, then with the
  // pages found, until the pages they show are the pages found.
  for (int pass = 0;; ++pass) {
    doc.setHtml(DocumentHtml(options, headings, converter.Html()));
    std::vector<Heading> found = headings;
    if (!FindPages(&doc, &found)) {
      std::fprintf(stderr, "velamor_manual: a heading was lost in the layout\n");
      return 1;
    }
    bool same = true;
    for (size_t i = 0; i < found.size(); ++i) same = same && found[i].page == headings[i].page;
    headings = found;
    if (same) break;
    if (pass == 4) {
      std::fprintf(stderr, "velamor_manual: the contents do not settle on their pages\n");
      return 1;
    }
  }
  SplitBlocksAtPageBreaks(&doc, geometry.body);
  {
    std::vector<Heading> after = headings;
    if (!FindPages(&doc, &after)) {
      std::fprintf(stderr, "velamor_manual: a heading was lost in the layout\n");
      return 1;
    }
    for (size_t i = 0; i < after.size(); ++i)
      if (after[i].page != headings[i].page) {
        std::fprintf(stderr, "velamor_manual: the pages moved when paragraphs were split at page breaks\n");
        return 1;
      }
  }
  const int pages = doc.pageCount();

  {
    QPainter painter;
    if (!painter.begin(&writer)) {
      std::fprintf(stderr, "velamor_manual: %s cannot be written\n", qPrintable(options.pdf));
      return 1;
    }
    const double scale = writer.resolution() / kLayoutDpi;
    for (int page = 1; page <= pages; ++page) {
      if (page > 1) writer.newPage();
      PaintPage(&painter, &doc, geometry, page, ChapterOfPage(headings, page), scale);
    }
    painter.end();
  }
  QFile::remove(options.pdf);
  if (!QFile::rename(options.pdf + ".part", options.pdf)) {
    std::fprintf(stderr, "velamor_manual: %s cannot be written\n", qPrintable(options.pdf));
    return 1;
  }
  if (!options.chapters.isEmpty() && !WriteChapters(options.chapters, headings, pages)) {
    std::fprintf(stderr, "velamor_manual: %s cannot be written\n", qPrintable(options.chapters));
    return 1;
  }
  if (!options.pages_png.isEmpty()) {
    QDir().mkpath(options.pages_png);
    const double dpi = 110.0;
    const QRectF full = writer.pageLayout().fullRectPixels(int(dpi));
    const QRectF inner = writer.pageLayout().paintRectPixels(int(dpi));
    for (int page = 1; page <= pages; ++page) {
      QImage image(full.size().toSize(), QImage::Format_RGB32);
      image.fill(Qt::white);
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.translate(inner.topLeft());
      PaintPage(&painter, &doc, geometry, page, ChapterOfPage(headings, page), dpi / kLayoutDpi);
      painter.end();
      image.save(QString("%1/page-%2.png").arg(options.pages_png).arg(page, 3, 10, QChar('0')), "PNG");
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A build step: no display, the fonts from fontconfig.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  Options options;
  if (!ParseArguments(app.arguments(), &options)) {
    std::fprintf(stderr,
                 "usage: velamor_manual --title T --pictures DIR --pdf OUT.pdf [--chapters OUT.txt] "
                 "[--pages-png DIR] FILE...\n");
    return 2;
  }
  return Render(options);
}

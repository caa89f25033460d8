// FrmPlayer's design and life: the controls built and placed, the buttons'
// design data, the wiring of the controls' events to the commands, the load
// and unload (start-up and closing), the port box, and the window as the
// engine (EngineWindow) and the settings (PlayerSettingsTarget) see it.

#include "app/window/FrmPlayer.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <vector>

#include "Version.h"
#include "app/window/ActionGate.h"
#include "app/window/CommandLineName.h"
#include "app/window/DrawnItems.h"
#include "app/window/FileListBox.h"
#include "app/window/KeyCodes.h"
#include "app/window/LeadingNumber.h"
#include "common/Error.h"
#include "common/Numeric.h"
#include "common/Twips.h"
#include "platform/dialogs/ErrorTrap.h"
#include "platform/dialogs/MsgBox.h"
#include "platform/process/Process.h"
#include "settings/PlayerSettings.h"
#include "widgets/imgbtn/DesignData.h"
#include "widgets/imgbtn/ImgBtn.h"
#include "widgets/imgbtn/MouseCodes.h"

namespace tw {

namespace {

constexpr float kFormWidth = 8370;  // twips, client area
constexpr float kFormHeight = 3960;
constexpr int kTimer1Interval = 50;  // ms
const char* const kDesignDataResource = ":/design/FrmPlayer.design";
const char* const kPortBoxText = "Microsoft Synthesizer";

const QColor kGrey(0x80, 0x80, 0x80);

void Place(QWidget* w, TwipsRect r) {
  w->setGeometry(r.PixelLeft(), r.PixelTop(), r.PixelWidth(), r.PixelHeight());
}

QPixmap Art(const char* name) { return QPixmap(QStringLiteral(":/images/%1").arg(QLatin1String(name))); }

}  // namespace

std::string FormTitle(int major, int minor, int revision) {
  return "Tunewheel " + std::to_string(major) + "." + std::to_string(minor) + " (" +
         std::to_string(revision) + ")";
}

FrmPlayer::FrmPlayer(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("Tunewheel"));
  setWindowIcon(QIcon(QStringLiteral(":/images/icon32.png")));
  setFixedSize(TwipsToPixels(kFormWidth), TwipsToPixels(kFormHeight));
  setFont(TextFont());

  gate_ = new ActionGate(this);
  BuildDrawnItems();
  BuildControls();
  LoadDesignData();
  ConnectEvents();
}

QFont FrmPlayer::TextFont() {
  QFont font(QStringLiteral("Liberation Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  return font;
}

FrmPlayer::~FrmPlayer() {
  // The engine must not reach a window that is gone.
  if (engineLinked_) {
    engine_.SetEngineWindow(nullptr);
  }
  // The helpers that watch the controls (the desktop's keys, drops and media
  // controls, the timer) go first, while this is still a whole window: the
  // controls' own teardown sends them events and signals, which they would
  // answer by reaching into a window half destroyed.
  for (QObject* child : findChildren<QObject*>(Qt::FindDirectChildrenOnly)) {
    if (!child->isWidgetType()) {
      delete child;
    }
  }
}

// Created back to front: each later sibling lies over the earlier ones, and
// all of them under the controls built after them.
void FrmPlayer::BuildDrawnItems() {
  Line2 = new LineItem(this, 1200, 2940, 5400, 2940, kGrey, 2);
  Shape2 = new ShapeItem(this, {0, 2940, 1095, 1035}, Qt::black);
  Line1 = new LineItem(this, 1200, 2460, 5400, 2460, kGrey, 2);
  Shape1 = new ShapeItem(this, {0, 0, 1095, 2715}, kGrey);
  Image1 = new PictureItem(this, 0, 3060, Art("image1.png"));
  LnVolume = new LineItem(this, 1200, 2460, 5400, 2460, Qt::white, 1);
  ImgVolume = new PictureItem(this, 3180, 2280, Art("knob_volume.png"));
  Image2 = new PictureItem(this, 0, 2640, Art("gradient.png"));
  LnSeek = new LineItem(this, 1200, 2940, 5400, 2940, Qt::white, 1);
  ImgSeek = new PictureItem(this, 1200, 2760, Art("knob_seek.png"));
  Shape3 = new ShapeItem(this, {1080, 0, 4335, 915}, kGrey);
  Line4 = new LineItem(this, 1080, 120, 1080, 780, Qt::white, 2);
  Line3 = new LineItem(this, 1080, 780, 1080, 120, Qt::black, 1);
  Image3 = new PictureItem(this, 1200, 120, Art("logo.png"));

  const std::vector<std::pair<QWidget*, const char*>> names = {
      {Line2, "Line2"},   {Shape2, "Shape2"},     {Line1, "Line1"},         {Shape1, "Shape1"},
      {Image1, "Image1"}, {LnVolume, "LnVolume"}, {ImgVolume, "ImgVolume"}, {Image2, "Image2"},
      {LnSeek, "LnSeek"}, {ImgSeek, "ImgSeek"},   {Shape3, "Shape3"},       {Line4, "Line4"},
      {Line3, "Line3"},   {Image3, "Image3"}};
  for (const auto& [item, name] : names) {
    item->setObjectName(QLatin1String(name));
  }
}

void FrmPlayer::BuildControls() {
  CmbPort = new QComboBox(this);
  CmbPort->setObjectName(QStringLiteral("CmbPort"));
  CmbPort->setEditable(true);
  // The box's text can be edited, but typing adds no entry.
  CmbPort->setInsertPolicy(QComboBox::NoInsert);
  Place(CmbPort, {1200, 3540, 4215, 315});
  CmbPort->setEditText(QString::fromUtf8(kPortBoxText));

  Frame1 = new QGroupBox(QStringLiteral("Informazioni"), this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  Place(Frame1, {1140, 960, 4275, 1095});

  const auto label = [this](const char* name, const char* caption, TwipsRect r) {
    auto* l = new QLabel(QString::fromUtf8(caption), Frame1);
    l->setObjectName(QLatin1String(name));
    Place(l, r);
    // A label is sized to its text: the designed size is the text's size on
    // the designer's screen, and here the text decides.
    l->adjustSize();
    return l;
  };
  const auto textBox = [this](const char* name, TwipsRect r) {
    auto* t = new QLineEdit(Frame1);
    t->setObjectName(QLatin1String(name));
    t->setReadOnly(true);
    Place(t, r);
    return t;
  };
  Label1 = label("Label1", "File:", {120, 360, 285, 195});
  TxtFile = textBox("TxtFile", {720, 300, 3435, 285});
  Label2 = label("Label2", "Durata:", {120, 720, 525, 195});
  TxtDurata = textBox("TxtDurata", {720, 660, 1215, 285});
  Label3 = label("Label3", "Posizione:", {2160, 720, 720, 195});
  TxtPos = textBox("TxtPos", {2940, 660, 1215, 285});

  LstFiles = new FileListBox(this);
  LstFiles->setObjectName(QStringLiteral("LstFiles"));
  Place(LstFiles, {5520, 0, 2835, 3960});
  // The list's background is the system's button-face colour.
  QPalette listPalette = LstFiles->palette();
  listPalette.setColor(QPalette::Base, listPalette.color(QPalette::Button));
  LstFiles->setPalette(listPalette);

  const auto button = [this](const char* name) {
    auto* b = new ImgBtn(this);
    b->setObjectName(QLatin1String(name));
    return b;
  };
  CmdOpen = button("CmdOpen");
  CmdAdd = button("CmdAdd");
  CmdSave = button("CmdSave");
  CmdPlay = button("CmdPlay");
  CmdPause = button("CmdPause");
  CmdStop = button("CmdStop");
  CmdLoop = button("CmdLoop");

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(kTimer1Interval);
}

// The seven buttons' stored settings come from the design data; their places
// are the window's, their sizes the extents stored with them.
void FrmPlayer::LoadDesignData() {
  struct ButtonPlace {
    ImgBtn* Button;
    float Left;
    float Top;
  };
  const ButtonPlace places[] = {{CmdOpen, 180, 120}, {CmdAdd, 180, 960},   {CmdSave, 180, 1800},
                                {CmdPlay, 2040, 60}, {CmdPause, 2880, 60}, {CmdStop, 3720, 60},
                                {CmdLoop, 4560, 60}};
  QFile file(QString::fromUtf8(kDesignDataResource));
  if (!file.open(QIODevice::ReadOnly)) {
    MsgBox(std::string("Dati di progetto mancanti: ") + kDesignDataResource, kVbInformation);
    return;
  }
  const QByteArray bytes = file.readAll();
  DesignDataOrError parsed = ParseDesignData(std::string_view(bytes.constData(), bytes.size()));
  if (const Error* error = std::get_if<Error>(&parsed)) {
    MsgBox(error->Description(), kVbInformation);
    return;
  }
  const DesignData& design = std::get<DesignData>(parsed);
  for (const ButtonPlace& place : places) {
    const PropertyBag* bag = design.Find(place.Button->objectName().toStdString());
    if (bag == nullptr) {
      continue;
    }
    Trapped([&] {
      place.Button->ReadProperties(*bag);
      place.Button->Move(place.Left, place.Top, bag->ReadSingle("_extentx", place.Button->Width()),
                         bag->ReadSingle("_extenty", place.Button->Height()));
    });
  }
}

// Every event of a control reaches its command through the window's gate.
void FrmPlayer::ConnectEvents() {
  const auto control = [this](void (FrmPlayer::*command)()) {
    return [this, command] {
      gate_->Enter(ActionGate::Entry::Control, [this, command] { (this->*command)(); });
    };
  };
  using MouseHandler = void (FrmPlayer::*)(std::int16_t, std::int16_t, float, float);
  const auto mouse = [this](MouseHandler handler) {
    return [this, handler](std::int16_t button, std::int16_t shift, float x, float y) {
      gate_->Enter(ActionGate::Entry::Control,
                   [this, handler, button, shift, x, y] { (this->*handler)(button, shift, x, y); });
    };
  };
  connect(CmdOpen, &ImgBtn::Click, this, control(&FrmPlayer::CmdOpen_Click));
  connect(CmdAdd, &ImgBtn::Click, this, control(&FrmPlayer::CmdAdd_Click));
  connect(CmdSave, &ImgBtn::Click, this, control(&FrmPlayer::CmdSave_Click));
  connect(CmdPlay, &ImgBtn::Click, this, control(&FrmPlayer::CmdPlay_Click));
  connect(CmdPause, &ImgBtn::Click, this, control(&FrmPlayer::CmdPause_Click));
  connect(CmdStop, &ImgBtn::Click, this, control(&FrmPlayer::CmdStop_Click));
  // A pick from the list, not an edit of the text, chooses the port.
  connect(CmbPort, &QComboBox::activated, this, [pick = control(&FrmPlayer::CmbPort_Click)](int) { pick(); });
  connect(Timer1, &QTimer::timeout, this, control(&FrmPlayer::Timer1_Timer));
  connect(ImgVolume, &PictureItem::MouseDown, this, mouse(&FrmPlayer::ImgVolume_MouseDown));
  connect(ImgVolume, &PictureItem::MouseMove, this, mouse(&FrmPlayer::ImgVolume_MouseMove));
  connect(ImgSeek, &PictureItem::MouseDown, this, mouse(&FrmPlayer::ImgSeek_MouseDown));
  connect(ImgSeek, &PictureItem::MouseMove, this, mouse(&FrmPlayer::ImgSeek_MouseMove));
  // Double clicks anywhere in the list and its keys reach the commands before
  // the list's own handling (selection, scrolling) runs.
  LstFiles->installEventFilter(this);
  LstFiles->viewport()->installEventFilter(this);
}

bool FrmPlayer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == LstFiles->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    gate_->Enter(ActionGate::Entry::Control, [this] { LstFiles_DblClick(); });
  } else if (watched == LstFiles && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const std::int16_t code = KeyCodeOf(*key);
    const std::int16_t shift = ShiftCode(key->modifiers());
    gate_->Enter(ActionGate::Entry::Key, [this, code, shift] { LstFiles_KeyDown(code, shift); });
  }
  return QWidget::eventFilter(watched, event);
}

void FrmPlayer::Form_Load() {
  LoadView();
  LoadPlayer();
}

void FrmPlayer::LoadView() {
  setWindowTitle(QString::fromStdString(FormTitle(kVersionMajor, kVersionMinor, kVersionRevision)));
  if (life_ == Life::Built) {
    life_ = Life::ViewLoaded;
  }
  // The settings touch only the window's controls, never the engine, so
  // they take effect before its first picture.
  LoadSettings(*this);
}

void FrmPlayer::LoadPlayer() {
  // A window closed before its first picture (a termination signal at once)
  // starts nothing.
  if (life_ != Life::ViewLoaded) {
    return;
  }
  life_ = Life::PlayerLoaded;
  // A start-up step that fails shows why and lets the window go on: the user
  // sees the window and the reason, and later commands report their own
  // failures. Without a performance the port list and the volume could only
  // repeat the failure just shown, so they wait for the next one.
  if (Trapped([this] { StartEngine(); })) {
    Trapped([this] {
      std::vector<std::string> ports;
      engine_.GetPortNames(ports);
      for (std::size_t i = 1; i < ports.size(); ++i) {
        CmbPort->addItem(QString::fromStdString(std::to_string(i) + " - ") + QString::fromUtf8(ports[i]));
      }
    });
    // The first entry added became the current one; the design wants none
    // chosen and the synthesizer's name in the text.
    CmbPort->setCurrentIndex(-1);
    CmbPort->setEditText(QString::fromUtf8(kPortBoxText));
    Trapped([this] { engine_.SetVolume(50); });
  }

  // One argument is opened as the one name of the rebuilt text; several
  // would run together into one name that names nothing, so each is its own.
  if (Arguments().size() >= 2) {
    OpenNames(Arguments());
  } else if (const std::optional<std::string> name = CommandLineName(CommandLine())) {
    OpenFiles(kTrue, *name);
  }
  gate_->LoadDone();
}

void FrmPlayer::StartEngine() {
  engine_.SetEngineWindow(this);
  engineLinked_ = true;
  engine_.InitPerformance();
}

void FrmPlayer::Form_Unload() {
  if (life_ != Life::ViewLoaded && life_ != Life::PlayerLoaded) {
    return;
  }
  // Before the player's half of the load nothing can play, and there is no
  // engine to stop.
  if (life_ == Life::PlayerLoaded) {
    Trapped([this] { CmdStop_Click(); });
  }
  SaveSettings(*this);
}

void FrmPlayer::closeEvent(QCloseEvent* event) {
  // What waits has no window to act on once it has closed.
  gate_->Close();
  Form_Unload();
  life_ = Life::Closed;
  engine_.SetEngineWindow(nullptr);
  engineLinked_ = false;
  event->accept();
}

// The number that starts the chosen entry's text ("2 - B") is the port's
// index. A failure, such as a port that cannot be opened, is shown, and the
// box keeps the entry chosen.
void FrmPlayer::CmbPort_Click() {
  const std::string text = CmbPort->currentText().toStdString();
  Trapped([&] { engine_.SelectPort(CInt(LeadingNumber(text))); });
}

std::uintptr_t FrmPlayer::WindowHandle() { return static_cast<std::uintptr_t>(winId()); }

void FrmPlayer::SetTimer1Enabled(bool enabled) {
  // Switching on a running timer leaves it running on its old beat.
  if (enabled && !Timer1->isActive()) {
    Timer1->start();
  } else if (!enabled) {
    Timer1->stop();
  }
}

float FrmPlayer::FormTop() const { return PixelsToTwips(pos().y()); }
float FrmPlayer::FormLeft() const { return PixelsToTwips(pos().x()); }
void FrmPlayer::SetFormTop(float top) { move(pos().x(), TwipsToPixels(CheckedTwips(top))); }
void FrmPlayer::SetFormLeft(float left) { move(TwipsToPixels(CheckedTwips(left)), pos().y()); }
std::int16_t FrmPlayer::LoopValue() const { return CmdLoop->Value(); }
void FrmPlayer::SetLoopValue(std::int16_t value) { CmdLoop->SetValue(value); }
float FrmPlayer::VolumeKnobLeft() const { return ImgVolume->Left(); }
void FrmPlayer::SetVolumeKnobLeft(float left) { ImgVolume->SetLeft(left); }

}  // namespace tw

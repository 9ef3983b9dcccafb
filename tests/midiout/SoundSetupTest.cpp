// The Sound Setup in the program: the [SoundSetup] settings read tolerantly and written
// back, the SoundFonts found on the system, the dialog driven through its controls (with
// the built-in synthesizer rendering into a WAV file as the only device), and start-up with
// a damaged or refused setup.
#include "DialogDriving.h"
#include "ProjectSoundFont.h"
#include "ShellTestSupport.h"

#include "CommaLocale.h"
#include "ManualClock.h"
#include "DeviceServices.h"
#include "MainWnd.h"
#include "MidiOut.h"
#include "Practice.h"
#include "ProfileFile.h"
#include "Settings.h"
#include "SmfBuilder.h"
#include "SoundSetup.h"
#include "SoundSetupDlg.h"
#include "Transport.h"
#include "Bottomtoolbar2Dlg.h"
#include "zentrax.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>
#include <QMenu>

#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace qorvina::test {
namespace {

namespace fs = std::filesystem;

// The project's own, never the machine's default: what the tests hear must not depend on it.
const char *installedSoundFont() { return qorvina::testing::projectSoundFont(); }

/// Sets an environment variable for its lifetime.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const std::string &value) : m_name(name)
    {
        if (const char *old = std::getenv(name))
            m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char *m_name;
    std::optional<std::string> m_old;
};

void touch(const fs::path &p, const std::string &content = "x")
{
    fs::create_directories(p.parent_path());
    std::ofstream(p) << content;
}

// ---- Settings and the SoundFonts found ----

TEST(SoundSetupSettings, RoundTripAndDamagedValuesReadAsDefaults)
{
    const std::string path = tempPath("sound-setup.ini");
    std::remove(path.c_str());
    settings::Settings file(path);
    MMSYNTHSETUP d;
    mmSynthDefaultSetup(&d);
    int repaired = -1;
    MMSYNTHSETUP none = midiout::readSoundSetup(file, &repaired);
    EXPECT_EQ(repaired, 0) << "a missing section is no damage";
    EXPECT_EQ(none.gain, d.gain);

    MMSYNTHSETUP s = d;
    std::snprintf(s.soundFont, sizeof s.soundFont, "%s", "/opt/fonts/Harp Ä.sf2");
    s.gain = 1.25;
    s.reverbOn = 0;
    s.reverbRoom = 0.5;
    s.reverbLevel = 0.25;
    s.chorusOn = 0;
    s.chorusLevel = 4.5;
    s.polyphony = 512;
    s.audioOutput = MM_AUDIO_JACK;
    s.sampleRate = 44100;
    ASSERT_TRUE(midiout::writeSoundSetup(file, s));
    const MMSYNTHSETUP back = midiout::readSoundSetup(file, &repaired);
    EXPECT_EQ(repaired, 0);
    EXPECT_STREQ(back.soundFont, s.soundFont);
    EXPECT_DOUBLE_EQ(back.gain, 1.25);
    EXPECT_EQ(back.reverbOn, 0);
    EXPECT_DOUBLE_EQ(back.reverbRoom, 0.5);
    EXPECT_DOUBLE_EQ(back.reverbLevel, 0.25);
    EXPECT_EQ(back.chorusOn, 0);
    EXPECT_DOUBLE_EQ(back.chorusLevel, 4.5);
    EXPECT_EQ(back.polyphony, 512);
    EXPECT_EQ(back.audioOutput, MM_AUDIO_JACK);
    EXPECT_EQ(back.sampleRate, 44100);
    EXPECT_EQ(file.file().getString("SoundSetup", "AudioOutput").value_or(""), "jack");

    struct Case {
        const char *key, *value;
    } damaged[] = {
        {"Gain", "loud"},     {"Gain", "3"},          {"Gain", "0.5x"},       {"Reverb", "yes"},
        {"Reverb", "2"},      {"ReverbRoomSize", "-1"}, {"ChorusLevel", "nan"}, {"Polyphony", "3"},
        {"Polyphony", "300.5"}, {"SampleRate", "1000000"}, {"AudioOutput", "oss"},
    };
    for (const Case &c : damaged) {
        ASSERT_TRUE(midiout::writeSoundSetup(file, d));
        ASSERT_TRUE(file.file().writeString("SoundSetup", c.key, c.value));
        const MMSYNTHSETUP r = midiout::readSoundSetup(file, &repaired);
        EXPECT_GE(repaired, 1) << c.key << "=" << c.value;
        EXPECT_EQ(std::memcmp(&r, &d, sizeof r), 0) << c.key << "=" << c.value << " reads as the default";
    }
    std::remove(path.c_str());
}

TEST(SoundSetupSettings, NumbersWrittenUnderACommaLocaleReadBackInEveryLocale)
{
    QORVINA_USE_COMMA_LOCALE(german);
    const std::string path = tempPath("sound-setup-locale.ini");
    std::remove(path.c_str());
    settings::Settings file(path);
    MMSYNTHSETUP s;
    mmSynthDefaultSetup(&s);
    s.gain = 0.35;
    s.reverbRoom = 0.61;
    s.reverbLevel = 0.9;
    s.chorusLevel = 1.25;
    ASSERT_TRUE(midiout::writeSoundSetup(file, s));
    EXPECT_EQ(file.file().getString("SoundSetup", "Gain").value_or(""), "0.35") << "the point, whatever the locale";

    struct Case {
        const char *name, *locale;
    };
    for (const Case c : {Case{"in the locale it was written in", qorvina::testing::CommaLocale::kName},
                         Case{"in the C locale", "C"}}) {
        SCOPED_TRACE(c.name);
        std::setlocale(LC_ALL, c.locale);
        int repaired = -1;
        const MMSYNTHSETUP back = midiout::readSoundSetup(file, &repaired);
        EXPECT_EQ(repaired, 0);
        EXPECT_DOUBLE_EQ(back.gain, 0.35);
        EXPECT_DOUBLE_EQ(back.reverbRoom, 0.61);
        EXPECT_DOUBLE_EQ(back.reverbLevel, 0.9);
        EXPECT_DOUBLE_EQ(back.chorusLevel, 1.25);
    }

    // A file an earlier version wrote through the comma locale keeps its values.
    ASSERT_TRUE(file.file().writeString("SoundSetup", "Gain", "0,35"));
    int repaired = -1;
    EXPECT_DOUBLE_EQ(midiout::readSoundSetup(file, &repaired).gain, 0.35);
    EXPECT_EQ(repaired, 0);
    std::remove(path.c_str());
}

TEST(SoundSetupSettings, SoundFontsAreFoundInTheSystemAndUserFolders)
{
    const fs::path root = tempPath("fonts");
    fs::remove_all(root);
    touch(root / "sys1/sounds/sf2/b.SF2");
    touch(root / "sys1/sounds/sf2/a.sf2");
    touch(root / "sys1/sounds/sf2/readme.txt");
    touch(root / "sys2/sounds/sf3/c.sf3");
    touch(root / "sys2/soundfonts/d.sf2");
    fs::create_symlink(root / "sys1/sounds/sf2/a.sf2", root / "sys2/soundfonts/also-a.sf2");
    touch(root / "user/soundfonts/mine.sf2");
    touch(root / "env/chosen.sf2");
    ScopedEnv dirs("XDG_DATA_DIRS", (root / "sys1").string() + ":" + (root / "sys2").string() + ":relative");
    ScopedEnv home("XDG_DATA_HOME", (root / "user").string());
    ScopedEnv env("QORVINA_SOUNDFONT", (root / "env/chosen.sf2").string());

    std::vector<std::string> names;
    for (const fs::path &p : midiout::findSoundFonts())
        names.push_back(fs::relative(p, root).string());
    const std::vector<std::string> want = {"env/chosen.sf2",       "sys1/sounds/sf2/a.sf2", "sys1/sounds/sf2/b.SF2",
                                           "sys2/sounds/sf3/c.sf3", "sys2/soundfonts/d.sf2", "user/soundfonts/mine.sf2"};
    EXPECT_EQ(names, want) << "the link to a.sf2 counts once; other files are no SoundFonts";
    fs::remove_all(root);
}

// ---- The dialog in the program ----

/// The program with the built-in synthesizer (rendering into a WAV file) as its only device.
class SoundSetupTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        font = installedSoundFont();
        if (!font)
            GTEST_SKIP() << "no General MIDI SoundFont installed";
        capture.emplace("QORVINA_MIDI_CAPTURE", "");
        wav.emplace("QORVINA_SYNTH_WAV", tempPath("sound-setup.wav"));
        dataHome.emplace("XDG_DATA_HOME", tempPath("data"));
        fs::remove_all(tempPath("data"));
        MMSYNTHSETUP d;
        mmSynthDefaultSetup(&d);
        mmSynthApplySetup(&d, nullptr, 0);
        midiOutGetNumDevs(); // the list afresh: the synthesizer is device 0
        theMidiOut.m_nDeviceId = MIDI_MAPPER;
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        mmShutdownSynth();
        wav.reset();
        capture.reset();
        dataHome.reset();
        midiOutGetNumDevs();
    }
    static MMSYNTHSETUP inForce()
    {
        MMSYNTHSETUP s;
        mmSynthGetSetup(&s);
        return s;
    }
    static std::string stored(const char *key)
    {
        return settings::ProfileFile(settingsPath()).getString("SoundSetup", key).value_or("(none)");
    }
    static void setEdit(Cwm_SoundSetupDlg &dlg, int id, const char *text)
    {
        dlg.control<ui::CSimEdit>(id).edit()->setText(QString::fromLatin1(text));
    }
    static int entryOf(Cwm_SoundSetupDlg &dlg, const std::string &path)
    {
        auto list = dlg.control<ui::CSimComboBox>(Cwm_SoundSetupDlg::kSoundFontListId);
        for (int i = 0; i < list.count(); ++i)
            if (list.text(i).toStdString() == path)
                return i;
        return -1;
    }
    /// Lets the background load of a SoundFont report back.
    void waitForLoad()
    {
        midiout::waitForSoundSetup();
        QCoreApplication::processEvents();
    }

    const char *font = nullptr;
    std::optional<ScopedEnv> capture, wav, dataHome;
};

TEST_F(SoundSetupTest, ShowsTheSetupInForceAndOkAppliesAndKeepsIt)
{
    ASSERT_TRUE(start());
    QString gainShown, outputShown, rateShown, fontShown;
    bool reverbShown = false, testEnabled = false;
    whenOpen<Cwm_SoundSetupDlg>([&](Cwm_SoundSetupDlg &dlg) {
        gainShown = dlg.control<ui::CSimEdit>(Cwm_SoundSetupDlg::kGainId).text();
        reverbShown = dlg.control<ui::CSimButton>(Cwm_SoundSetupDlg::kReverbId).check();
        auto output = dlg.control<ui::CSimComboBox>(Cwm_SoundSetupDlg::kAudioOutputId);
        outputShown = output.text(output.curSel());
        auto rate = dlg.control<ui::CSimComboBox>(Cwm_SoundSetupDlg::kSampleRateId);
        rateShown = rate.text(rate.curSel());
        auto fonts = dlg.control<ui::CSimComboBox>(Cwm_SoundSetupDlg::kSoundFontListId);
        fontShown = fonts.text(fonts.curSel());
        testEnabled = dlg.control<ui::CSimButton>(Cwm_SoundSetupDlg::kTestId).isEnabled();
        setEdit(dlg, Cwm_SoundSetupDlg::kGainId, "1.25");
        setEdit(dlg, Cwm_SoundSetupDlg::kPolyphonyId, "128");
        dlg.control<ui::CSimButton>(Cwm_SoundSetupDlg::kChorusId).click();
        dlg.control<ui::CSimComboBox>(Cwm_SoundSetupDlg::kAudioOutputId).setCurSel(MM_AUDIO_ALSA);
        dlg.control<ui::CSimButton>(Cwm_SoundSetupDlg::kOkId).click();
    });
    trigger(res::cmd::SoundSetup);
    EXPECT_EQ(gainShown, "0.70");
    EXPECT_TRUE(reverbShown);
    EXPECT_EQ(outputShown, "Automatic");
    EXPECT_EQ(rateShown, "48000");
    EXPECT_TRUE(fontShown.startsWith("Automatic (")) << fontShown.toStdString();
    EXPECT_TRUE(testEnabled);

    const MMSYNTHSETUP s = inForce();
    EXPECT_DOUBLE_EQ(s.gain, 1.25);
    EXPECT_EQ(s.polyphony, 128);
    EXPECT_EQ(s.chorusOn, 0);
    EXPECT_EQ(s.audioOutput, MM_AUDIO_ALSA);
    EXPECT_EQ(stored("Gain"), "1.25");
    EXPECT_EQ(stored("Chorus"), "0");
    EXPECT_EQ(stored("AudioOutput"), "alsa");
    EXPECT_EQ(stored("SoundFont"), "") << "the automatic choice";
    EXPECT_TRUE(sinks.boxes.empty());
}

TEST_F(SoundSetupTest, CancelAndABadValueChangeNothing)
{
    ASSERT_TRUE(start());
    const std::string fileBefore = readFile(settingsPath());
    bool stayedOpen = false;
    whenOpen<Cwm_SoundSetupDlg>([&](Cwm_SoundSetupDlg &dlg) {
        setEdit(dlg, Cwm_SoundSetupDlg::kGainId, "loud");
        dlg.control<ui::CSimButton>(Cwm_SoundSetupDlg::kOkId).click();
        stayedOpen = dlg.isVisible();
        setEdit(dlg, Cwm_SoundSetupDlg::kGainId, "1.9");
        dlg.control<ui::CSimButton>(Cwm_SoundSetupDlg::kTestId).click(); // heard with 1.9
        EXPECT_TRUE(dlg.testing());
        dlg.control<ui::CSimButton>(Cwm_SoundSetupDlg::kCancelId).click();
    });
    trigger(res::cmd::SoundSetup);
    EXPECT_TRUE(stayedOpen) << "a bad value is mended in the dialog";
    ASSERT_EQ(sinks.boxes.size(), 1u);
    EXPECT_EQ(sinks.boxes[0].text, "The gain must be a number from 0.0 to 2.0.");
    EXPECT_EQ(sinks.boxes[0].caption, "Sound Setup");
    EXPECT_DOUBLE_EQ(inForce().gain, 0.7) << "Cancel takes back what Test applied";
    EXPECT_EQ(readFile(settingsPath()), fileBefore);
    EXPECT_EQ(mmOpenDeviceCount(), 0) << "the test scale stopped with the dialog";
}

TEST_F(SoundSetupTest, ANewSoundFontLoadsInTheBackgroundAndARefusedOneIsNotKept)
{
    const fs::path fonts = tempPath("data/soundfonts");
    fs::create_directories(fonts);
    const std::string good = (fonts / "good.sf2").string(), bad = (fonts / "broken.sf2").string();
    fs::copy_file(font, good); // a link would count as the system one it leads to
    touch(bad, "not a SoundFont");
    ASSERT_TRUE(start());

    for (const std::string &choice : {bad, good}) {
        SCOPED_TRACE(choice);
        sinks.boxes.clear();
        whenOpen<Cwm_SoundSetupDlg>([&](Cwm_SoundSetupDlg &dlg) {
            const int entry = entryOf(dlg, choice);
            ASSERT_GT(entry, 0) << "the user's soundfonts folder is listed";
            dlg.control<ui::CSimComboBox>(Cwm_SoundSetupDlg::kSoundFontListId).setCurSel(entry);
            setEdit(dlg, Cwm_SoundSetupDlg::kGainId, "0.90");
            dlg.control<ui::CSimButton>(Cwm_SoundSetupDlg::kOkId).click();
        });
        trigger(res::cmd::SoundSetup);
        waitForLoad();
        EXPECT_DOUBLE_EQ(inForce().gain, 0.9) << "the rest holds either way";
        EXPECT_EQ(stored("Gain"), "0.90");
        char inUse[1024];
        mmSynthSoundFontInUse(inUse, sizeof inUse);
        if (choice == bad) {
            ASSERT_EQ(sinks.boxes.size(), 1u);
            EXPECT_NE(sinks.boxes[0].text.find(bad), std::string::npos) << sinks.boxes[0].text;
            EXPECT_NE(sinks.boxes[0].text.find("The previous SoundFont is kept."), std::string::npos);
            EXPECT_EQ(stored("SoundFont"), "");
            EXPECT_STRNE(inUse, bad.c_str());
        } else {
            EXPECT_TRUE(sinks.boxes.empty());
            EXPECT_EQ(stored("SoundFont"), good);
            EXPECT_STREQ(inUse, good.c_str()) << "stopped: it takes over at once";
        }
    }
}

TEST_F(SoundSetupTest, StartUpRepairsADamagedSetupAndSaysWhenItsSoundFontIsRefused)
{
    {
        settings::ProfileFile file(settingsPath());
        ASSERT_TRUE(file.writeString("SoundSetup", "Gain", "very loud"));
        ASSERT_TRUE(file.writeString("SoundSetup", "Polyphony", "1.5"));
        ASSERT_TRUE(file.writeString("SoundSetup", "SoundFont", tempPath("gone.sf2")));
    }
    ASSERT_TRUE(start());
    waitForLoad(); // the stored SoundFont is read on the worker while the window comes up
    ASSERT_EQ(sinks.boxes.size(), 1u);
    EXPECT_NE(sinks.boxes[0].text.find("gone.sf2"), std::string::npos) << sinks.boxes[0].text;
    EXPECT_EQ(sinks.boxes[0].caption, "Sound Setup");
    EXPECT_EQ(stored("Gain"), "0.70");
    EXPECT_EQ(stored("Polyphony"), "256");
    EXPECT_EQ(stored("SoundFont"), "");
    EXPECT_DOUBLE_EQ(inForce().gain, 0.7);
}

TEST_F(SoundSetupTest, APlayBeforeTheSoundIsLoadedStartsTheSongOnceItIs)
{
    // The project's own SoundFont, whatever the machine's default is.
    std::optional<ScopedEnv> pinned;
    if (const char *font = qorvina::testing::projectSoundFont())
        pinned.emplace("QORVINA_SOUNDFONT", font);
    using qorvina::testing::SmfBuilder;
    using qorvina::testing::TrackBuilder;
    const std::string song = tempPath("harmonica.mid");
    ASSERT_TRUE(SmfBuilder()
                    .header(0, 1, 96)
                    .track(TrackBuilder().msg(0, 0xC0, 22).noteOn(0, 0, 67).noteOff(96, 0, 67).endOfTrack())
                    .writeFile(song));

    const std::string emptyList = tempPath("empty.m3u");
    std::ofstream(emptyList) << "#EXTM3U\n";
    auto open = [](const std::string &path) {
        auto old = ::Cwm_MainWnd::setFileChooser([path](QWidget *) { return QStringList{QString::fromStdString(path)}; });
        trigger(res::cmd::FileOpen);
        ::Cwm_MainWnd::setFileChooser(old);
    };
    struct Case {
        const char *what;
        std::function<void()> meanwhile;
        bool plays;         ///< the song starts once the sound is loaded
        std::size_t boxes;
    };
    const Case cases[] = {
        {"the song named on the command line", [] {}, true, 0},
        {"a Stop meanwhile takes the Play back", [] { shell::Stop(); }, false, 0},
        {"Space, play or stop, takes it back as well",
         [] { EXPECT_TRUE(shell::practice::handleKey(Qt::Key_Space, Qt::NoModifier, shell::mainWindow)); }, false, 0},
        {"File > Open loads the song without playing it", [&] { open(song); }, false, 0},
        {"File > New takes it back", [] { trigger(res::cmd::FileNew); }, false, 0},
        {"a set list refused on opening changes nothing", [&] { open(emptyList); }, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(start({QString::fromStdString(song)}));
        // The sound is built on the worker, whose report comes through the event loop.
        EXPECT_EQ(MIDIISPLAYING(), 0) << "the song's time waits for its sound";
        EXPECT_TRUE(shell::waitingToPlay());
        EXPECT_EQ(shell::hintLine.text(), "Loading the sound...");
        c.meanwhile();
        EXPECT_EQ(sinks.boxes.size(), c.boxes);
        sinks.boxes.clear();
        waitForLoad();
        EXPECT_EQ(MIDIISPLAYING(), c.plays ? 1 : 0);
        EXPECT_FALSE(shell::waitingToPlay());
        EXPECT_NE(shell::hintLine.text(), "Loading the sound...");
        shell::Stop();
        if (c.plays) {
            // Loaded, the sound starts the song at once.
            shell::Play();
            EXPECT_EQ(MIDIISPLAYING(), 1);
            shell::Stop();
        }
        EXPECT_TRUE(sinks.boxes.empty());
        ShellEnvironment::app->ExitInstance(0);
        started = false;
    }
}

// A Play waiting for the sound starts (or says "Cannot Play") once the worker is idle: not
// while the box of an earlier report (a synthesizer that cannot be opened, a SoundFont
// refused) still waits for its OK in its own event loop, over which it would open.
TEST_F(SoundSetupTest, TheWorkerIsIdleOnlyOnceItsReportsHaveBeenSeen)
{
    // A readable file that is no SoundFont: whatever the machine has, the work fails fast.
    const std::string notAFont = tempPath("not-a-soundfont.sf2");
    std::ofstream(notAFont) << "not a SoundFont";
    ScopedEnv pinned("QORVINA_SOUNDFONT", notAFont);
    int open = 0;
    bool idle = false, idleWhileOpen = false;
    midiout::prepareSoundInBackground(nullptr, [&](MMRESULT, const std::string &) {
        // The box: the user reads it while the worker finishes the rest.
        ++open;
        midiout::waitForSoundSetup();
        QEventLoop box;
        QTimer::singleShot(0, &box, &QEventLoop::quit);
        box.exec();
        --open;
    });
    midiout::prepareSoundInBackground(nullptr, {});
    midiout::whenSoundSetupIdle([&] {
        idle = true;
        idleWhileOpen = open > 0;
    });
    waitForLoad();
    EXPECT_TRUE(idle);
    EXPECT_FALSE(idleWhileOpen);
    EXPECT_FALSE(midiout::soundSetupBusy());
}

TEST_F(ShellTest, SoundSetupWithAnotherDeviceSaysSoAndOffersNothing)
{
    // The shell tests' only device is the capture device, not the built-in synthesizer.
    ASSERT_TRUE(start());
    QString status;
    bool gainEnabled = true, okEnabled = false;
    whenOpen<Cwm_SoundSetupDlg>([&](Cwm_SoundSetupDlg &dlg) {
        status = dlg.control<ui::CSimStatic>(Cwm_SoundSetupDlg::kStatusId).text();
        gainEnabled = dlg.control<ui::CSimEdit>(Cwm_SoundSetupDlg::kGainId).isEnabled();
        okEnabled = dlg.control<ui::CSimButton>(Cwm_SoundSetupDlg::kOkId).isEnabled();
        dlg.control<ui::CSimButton>(Cwm_SoundSetupDlg::kOkId).click();
    });
    trigger(res::cmd::SoundSetup);
    EXPECT_TRUE(status.contains("not the built-in synthesizer")) << status.toStdString();
    EXPECT_FALSE(gainEnabled);
    EXPECT_TRUE(okEnabled);
    EXPECT_EQ(settings::ProfileFile(settingsPath()).getString("SoundSetup", "Gain"), std::nullopt);
}

TEST_F(ShellTest, TheSoundSetupItemIsAvailableWithItsPromptOnTheHintLine)
{
    ASSERT_TRUE(start());
    QAction *item = shell::mainWindow->commandAction(res::cmd::SoundSetup);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    QMenu *setup = item->associatedObjects().isEmpty() ? nullptr : qobject_cast<QMenu *>(item->associatedObjects().first());
    ASSERT_NE(setup, nullptr);
    setup->popup(shell::mainWindow->mapToGlobal(QPoint(10, 30)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(setup));
    setup->setActiveAction(item);
    EXPECT_EQ(shell::hintLine.text(), "Sound Device Setup");
    setup->hide();
}

} // namespace
} // namespace qorvina::test

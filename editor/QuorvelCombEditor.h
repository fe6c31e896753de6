#pragma once

#include "editor/ContentView.h"
#include "editor/EditorWidgets.h"
#include "editor/HostKeyboard.h"
#include "editor/SliderDragGuard.h"
#include "processor/QuorvelCombProcessor.h"

#include <array>
#include <functional>
#include <memory>

// The plug-in's window: one hardware panel in a 1240 x 723 design space, scaled as a whole,
// bound to the comb that the processor selects and refreshed from the processor on a timer.
class QuorvelCombEditor : public juce::AudioProcessorEditor,
                          public juce::DragAndDropContainer,
                          private juce::Timer
{
public:
    explicit QuorvelCombEditor (QuorvelCombProcessor&);
    ~QuorvelCombEditor() override;

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    // The editor's clock, in seconds: every time the editor and its widgets compare.
    static double clockNow();

    //==== Comb binding ========================================================
    void showComb (int comb);
    void setModPage (int page);
    bool isEnvPageStored() const;
    void updateLockStates();
    void setDrawMode (bool on);
    void generateShownComb();

    //==== Refresh =============================================================
    void refresh (double now);

    //==== Menus, dialogs and keys =============================================
    void showPresetMenu();
    void stepPreset (int direction);
    void askSaveName();
    void askSaveCombName();
    void showCombMenu();
    void undoRedo (bool redo);

    struct SettleTimer : juce::Timer
    {
        std::function<void()> callback;
        void timerCallback() override
        {
            stopTimer();
            if (callback)
                callback();
        }
    };

private:
    friend struct QuorvelCombEditorTestAccess;

    void timerCallback() override;

    void paintContent (juce::Graphics&);
    void paintPanel (juce::Graphics&);
    void takeSnapshot();
    void finishLiveResize();
    void settle();
    void refreshLaunch (double now);
    void followSelection();
    void refreshCurveDisplay (const CombSettings& settings);
    void refreshLfoPage();
    void repaintLiveWidgets();
    void layoutChildren();
    void updateContentTransform();
    void storeUiScale();

    void buildCombKnobs();
    void wireControls();
    void wireOutputSection();
    void wireDisperser();
    void wireLfoPage();
    void wireEnvPage();
    void wirePageKeys();
    void wireCurveDisplay();
    void wireGenerator();
    void wirePresetSection();
    void bufferStillControls();
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> makeLfoSyncAttachment (int comb);
    void followLfoSync (int comb);
    void bindLfoRateKnob();
    // The comb the controls edit: the one shown, or the first before any is shown.
    int shownCombIndex() const { return juce::jmax (shownComb, 0); }
    juce::RangedAudioParameter* parameter (const juce::String& id) const;
    juce::RangedAudioParameter* combParameter (int comb, const juce::String& baseId) const;
    float combParameterValue (int comb, const juce::String& baseId) const;
    float rawValue (const juce::String& id) const;
    double curveSampleRate() const;
    void showModPage (int page);
    bool isDragInProgress() const;
    void bindSlider (qcui::CombKnob& knob,
                     std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>& attachment,
                     const juce::String& parameterId);
    void beginContinuousEdit();
    void endContinuousEdit();
    void stepParameterCycle (const juce::String& parameterId, int steps, bool fromRawValue);

    void presetMenuChosen (int itemId, const juce::Array<juce::File>& files);
    void combMenuChosen (int itemId, const juce::Array<juce::File>& files, int comb);
    void saveNameEntered (int result, int serial);
    void saveCombNameEntered (int result, int serial, int comb);
    juce::AlertWindow& openDialog (const juce::String& title, const juce::String& message);
    juce::AlertWindow& openNameDialog (const juce::String& title, const juce::String& message,
                                       const juce::String& proposal);
    // Saves the preset (comb < 0) or the comb, then tells why it failed or asks before a
    // file holding another name is replaced; dialogTitle is the name dialog's title.
    void saveAndTell (int comb, const juce::String& typed, const juce::String& dialogTitle,
                      qc::AnotherNameInFile whenAnotherName);
    void showSaveFailure (const qc::SaveResult& result, int comb);
    void askReplace (const qc::SaveResult& result, int comb, const juce::String& typed, const juce::String& dialogTitle);
    void enterDialog (std::function<void (int)> answer);
    void focusNameField();
    static void nameDialogClosed (int result, QuorvelCombEditor* editor, int serial);
    static void combNameDialogClosed (int result, QuorvelCombEditor* editor, juce::Point<int> serialAndComb);

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    QuorvelCombProcessor& processorRef;
    std::shared_ptr<qcui::DefaultLookAndFeelHolder> lookAndFeelHolder;
    juce::TooltipWindow tooltipWindow { this, 700 };
    ContentView content;
    qcui::CombPanel combPanel;
    int shownComb = -1;
    qcui::CrtScreen curveDisplay;
    qcui::CrtButton saveCombButton { "SAVE COMB" }, loadCombButton { "LOAD COMB" };
    qcui::CrtValue bendValue { "BEND" }, spiralValue { "SPIRAL" };
    qcui::CrtButton drawButton { "DRAW" }, flatButton { "FLAT" }, tailButton { "TAIL FREE" };
    qcui::VoicingPad voicingPad;
    bool drawMode = false;
    qcui::Tube tube;
    std::array<std::unique_ptr<qcui::CombKnob>, 8> combKnobs;
    std::array<std::unique_ptr<SliderAttachment>, 8> combKnobAttachments;
    qcui::CombKnob outputKnob;
    std::unique_ptr<SliderAttachment> outputAttachment;
    qcui::KeySwitch wildnessSwitch;
    qcui::LfoScreen lfoScreen;
    qcui::LfoJack lfoJack { false };
    qcui::CombKnob lfoRateKnob;
    std::unique_ptr<SliderAttachment> lfoRateAttachment;
    qcui::KeyButton syncButton { "SYNC" }, strButton { "STR" };
    std::unique_ptr<ButtonAttachment> syncAttachment;
    std::unique_ptr<juce::ParameterAttachment> lfoSyncFollower; // rebinds the rate knob when SYNC flips
    int lastLfoSync = -1;
    int lastLfoTableVersion = -1;
    qcui::KeyButton lfoPageButton { "LFO" }, envPageButton { "ENV" };
    qcui::EnvScreen envScreen;
    qcui::LfoJack envJack { true };
    std::array<std::unique_ptr<qcui::CombKnob>, 4> envKnobs;
    std::array<std::unique_ptr<SliderAttachment>, 4> envKnobAttachments;
    qcui::SelectorKnob clipSelector;
    qcui::LaunchButton launchButton;
    qcui::KeyButton undoButton { "UNDO" }, redoButton { "REDO" }, savePresetButton { "SAVE" };
    qcui::Lcd lcd;
    qcui::Led hvLed, armedLed;
    std::array<std::unique_ptr<qcui::CombKnob>, 4> disperserKnobs;
    std::array<std::unique_ptr<SliderAttachment>, 4> disperserKnobAttachments;
    qcui::KeyButton preButton { "PRE" }, postButton { "POST" }, autoGainButton { "AUTO GAIN" };
    std::unique_ptr<ButtonAttachment> autoGainAttachment;
    qcui::KeyButton bypassButton { "BYPASS" };
    std::unique_ptr<ButtonAttachment> bypassAttachment;
    qcui::KeyButton kbdButton { "KBD" };
    std::unique_ptr<ButtonAttachment> kbdAttachment;
    std::unique_ptr<juce::ParameterAttachment> dispPostAttachment;
    double lastGenerateTime = -10.0;
    float coverAmount = 0.0f;
    std::unique_ptr<juce::AlertWindow> pendingDialog;
    int dialogSerial = 0;   // which dialog pendingDialog holds; a replaced one's late answer is ignored
    juce::Image panelCache;
    float panelCacheScale = 0.0f;
    SettleTimer settleTimer, snapshotTimer;
    juce::Image snapshot;
    bool liveResizing = false;
    bool settingSize = true;
    bool wasOnScreen = false;      // painted on screen at least once; sizes before that are not the user's
    bool takingSnapshot = false;
    int shownModPage = -1;         // the page whose controls are visible
    bool continuousEditOpen = false; // an LFO drag or voicing stroke began here and has not ended
    // Inside a host's window, every key but the panel's shortcuts goes on to the host.
    HostKeyboard hostKeyboard { *this, [this] (const juce::KeyPress& key) { keyPressed (key); } };
    SliderDragGuard sliderGuard;   // last: it stops listening before any slider goes

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorvelCombEditor)
};

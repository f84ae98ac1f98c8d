// The main window's fixed table of user commands: one Action per command, shown by the menus, the toolbar, the
// keyboard-shortcut configuration and the views' context menus, each wired to one handler of the main window or of
// the view that holds the keyboard focus.
#pragma once

#include "core/objects/Signal.h"
#include "core/text/String.h"
#include "gui/wx/Action.h"

#include <array>
#include <vector>

#include <wx/hyperlink.h>
#include <wx/weakref.h>

class AppMainFrame;
class AppPanel;
class wxAuiToolBar;
class wxWindow;

// Calls AppMainFrame::setPlaybackRate with its rate when an action bound to it becomes checked; an unchecked
// trigger does nothing, so unchecking a rate row from code never changes the rate.
struct SetPlaybackRate {
    AppMainFrame* frame = nullptr;
    double rate = 1.0;

    void operator()(bool checked, quor::gui::wx::ActionEventArgs& args) const;
};

// Runs one view command on the AppPanel that holds the keyboard focus; its answer becomes the handled flag. Without
// such a panel the command is not handled and its event travels on.
struct DispatchToAppPanelStruct {
    using Member = bool (AppPanel::*)(bool);
    Member member = nullptr;

    void operator()(bool checked, quor::gui::wx::ActionEventArgs& args) const;
};

// Binding of an action to its one handler: sets owner, label, help and icon (the label's text after a tab is the
// accelerator), drops every earlier slot and connects the handler. The frame members are called only while the
// frame exists. A member returning bool gives the handled flag.
void initAction(quor::gui::wx::Action& action, wxWindow* owner, const quor::String& label, const quor::String& help,
                const quor::gui::wx::Icon& icon, AppMainFrame* frame, void (AppMainFrame::*member)());
void initAction(quor::gui::wx::Action& action, wxWindow* owner, const quor::String& label, const quor::String& help,
                const quor::gui::wx::Icon& icon, AppMainFrame* frame, bool (AppMainFrame::*member)());
void initAction(quor::gui::wx::Action& action, wxWindow* owner, const quor::String& label, const quor::String& help,
                const quor::gui::wx::Icon& icon, AppMainFrame* frame, void (AppMainFrame::*member)(bool));
void initAction(quor::gui::wx::Action& action, wxWindow* owner, const quor::String& label, const quor::String& help,
                const quor::gui::wx::Icon& icon, AppMainFrame* frame,
                void (AppMainFrame::*member)(bool, quor::gui::wx::ActionEventArgs&));
void initAction(quor::gui::wx::Action& action, wxWindow* owner, const quor::String& label, const quor::String& help,
                const quor::gui::wx::Icon& icon, SetPlaybackRate rate);
void initAction(quor::gui::wx::Action& action, wxWindow* owner, const quor::String& label, const quor::String& help,
                const quor::gui::wx::Icon& icon, DispatchToAppPanelStruct dispatch);
// Connects one more slot (the earlier ones stay), called while the frame exists; the texts are left alone.
quor::SignalConnectionTemporary connectAction(quor::gui::wx::Action& action, AppMainFrame* frame,
                                              void (AppMainFrame::*member)(bool, quor::gui::wx::ActionEventArgs&));

// The maker's web link at the right end of the main toolbar: bold, not underlined, painted over the toolbar's own
// background so that it blends in.
class ToolBarWebLink : public wxGenericHyperlinkCtrl {
public:
    ToolBarWebLink(wxWindow* parent, AppMainFrame* frame);
    // The frame's toolbar background behind the link, then the text at the top left.
    void draw(wxDC& dc);

protected:
    // The text and a margin on either side.
    wxSize DoGetBestClientSize() const override;

private:
    static constexpr int kMargin = 4;

    void onPaint(wxPaintEvent& event);

    AppMainFrame* m_frame;
};

class MainFrameActions {
public:
    using Action = quor::gui::wx::Action;
    static constexpr int kRecentCount = 10;
    static constexpr int kTabCount = 10;
    static constexpr int kRateCount = 12;
    // The twelve fixed playback rates, in the order of their actions.
    static const std::array<double, kRateCount> kRates;

    // Builds the table for the frame (owner of every action) and wires it to the frame's handlers. With a null
    // frame the actions are built and named but not wired (tests of the table alone).
    explicit MainFrameActions(AppMainFrame* frame);
    ~MainFrameActions();
    MainFrameActions(const MainFrameActions&) = delete;
    MainFrameActions& operator=(const MainFrameActions&) = delete;

    // The first table built while none is registered; null when none exists.
    static MainFrameActions* instance();

    // The Open Log tool stands for the chosen action: it takes its icon and label and keeps its command id as user
    // value. A null action changes nothing.
    void setOpenLogTool(Action* chosen);
    // The same for the Playback Range tool.
    void setPlaybackRangeTool(Action* chosen);
    // The four open-log actions and the four range actions, in popup order.
    std::array<Action*, 4> openLogChoices();
    std::array<Action*, 4> playbackRangeChoices();
    // The range action of a playback range code (-1, -4, -3, -5), or null.
    Action* rangeActionOfMode(int mode);
    // Relabels the three recent-file arrays from the user's recent lists: "&1 path" and so on, an empty label for
    // an empty entry; entries past the list keep their label.
    void updateRecentFileLabels();
    // The labels "&%1 %2" of one array from the entries of a list, at most ten.
    static void labelRecentArray(std::array<Action, kRecentCount>& array, const std::vector<quor::String>& entries);

    // Rows in table order; the comments give their names where keyboard schemes store them.
    Action fileNew{wxID_NEW};       // file_new_
    Action fileOpen{wxID_OPEN};     // file_open_
    Action fileOpenLogAdd;          // file_open_log_add_
    Action fileOpenLogReplace;      // file_open_log_replace_
    Action fileOpenLogInBlank;      // file_open_log_in_blank_
    Action fileOpenLogInNew;        // file_open_log_in_new_
    Action openProjectTool;         // the Open Project tool with its drop-down
    Action openLogTool;             // the Open Log tool with its drop-down
    Action fileSave{wxID_SAVE};     // file_save_
    Action fileSaveAs{wxID_SAVEAS}; // file_save_as_
    Action fileSaveNewVersion;      // file_save_new_version_
    Action fileLoadTemplate;        // file_load_template_
    Action fileSaveTemplate;        // file_save_template_
    Action fileImport;              // file_import_ (never shown)
    Action fileExport;              // file_export_ (never shown)
    Action fileExportKml;           // file_export_kml_
    Action fileTrim;                // file_trim_
    Action fileClose{wxID_CLOSE};   // file_close_
    std::array<Action, kRecentCount> recentFiles;
    std::array<Action, kRecentCount> recentLogFiles;
    Action fileExit{wxID_EXIT};           // file_exit_
    Action editSelectAll{wxID_SELECTALL}; // edit_select_all_
    Action editSelectNone;                // edit_select_none_
    Action loggerSetupNew;                // logger_setup_new_
    Action loggerSetupOpen;               // logger_setup_open_
    Action loggerSetupConvert;            // logger_setup_convert_
    std::array<Action, kRecentCount> recentSetupFiles;
    Action loggerSelectLogger;                    // logger_select_logger_
    Action loggerDownloadLog;                     // logger_download_log_
    Action loggerDownloadSetup;                   // logger_download_setup_
    Action loggerEraseLog;                        // logger_erase_log_
    Action loggerClearZeroData;                   // logger_clear_zero_data_
    Action loggerQueueAutoZero;                   // logger_queue_auto_zero_
    Action loggerUploadSetup;                     // logger_upload_setup_
    Action loggerUploadFirmware;                  // logger_upload_firmware_
    Action loggerExtractSetup;                    // logger_extract_setup_
    Action loggerProcessRaw;                      // logger_process_raw_ (never shown)
    Action loggerFileNameSetup;                   // logger_filename_setup_ (never shown)
    Action loggerEthernetDiagnostics;             // logger_ethernet_diagnostics_
    Action loggerEngineHistoryLog;                // logger_engine_history_log_
    Action loggerEraseEnhancedEcuLogSetup;        // logger_erase_enhanced_ecu_log_setup_
    Action loggerUpdateRtc;                       // logger_update_rtc_
    Action dataMarkers;                           // data_markers_
    Action dataDistanceChannel;                   // data_distance_channel_
    Action dataTrackSetup;                        // data_track_setup_
    Action dataTrackLoad;                         // data_track_load_
    Action dataTrackSave;                         // data_track_save_
    Action playbackStartStop;                     // playback_start_stop_
    Action playbackRewind;                        // playback_rewind_
    Action playbackLoop;                          // playback_loop_
    Action playbackRangeAll;                      // playback_range_all_
    Action playbackRangePrimary;                  // playback_range_primary_
    Action playbackRangeSelection;                // playback_range_selection_
    Action playbackRangeView;                     // playback_range_view_
    Action playbackRangeTool;                     // the Playback Range tool with its drop-down
    Action playbackRateCustom;                    // playback_rate_custom_
    std::array<Action, kRateCount> playbackRates; // playback_rate_1_16_ ... playback_rate_128_
    Action playbackCanTx;                         // playback_can_tx_ (never shown)
    Action playbackCanTxPlay;                     // playback_can_tx_play_ (never shown)
    Action viewTimeDistance;                      // view_time_distance_
    Action viewSnapEnabled;                       // view_snap_enabled_
    Action viewSnapSetup;                         // view_snap_setup_
    Action viewCentreGlobalCursor;                // view_centre_global_cursor_
    Action viewLayers;                            // view_layers_
    Action viewProjectExplorer;                   // view_project_explorer_
    Action viewChannels;                          // view_channels_
    Action viewProperties{wxID_PROPERTIES};       // view_properties_
    Action viewNotes;                             // view_notes_
    Action viewTaskMonitor;                       // view_task_monitor_
    Action viewNext;                              // reached by its accelerator only
    Action viewPrev;                              // reached by its accelerator only
    std::array<Action, kTabCount> viewTabs;       // view_tab_1 ... view_tab_10
    Action viewReset;                             // view_reset_
    Action addTrace;                              // add_trace_
    Action addTraceOverview;                      // add_trace_overview_
    Action addChannelValues;                      // add_channel_values_
    Action addXYPlot;                             // add_xy_plot_
    Action addHistogram;                          // add_histogram_
    Action addTimeReport;                         // add_time_report_
    Action addChannelReport;                      // add_channel_report_
    Action addRawData;                            // add_raw_data_
    Action addTrack;                              // add_track_
    Action addVideoView;                          // add_video_view_ (never shown)
    Action addDashboardView;                      // add_dashboard_view_ (never shown)
    Action addBarView;                            // add_bar_view_
    Action addBitView;                            // add_bit_view_
    Action addBitmapView;                         // add_bitmap_view_
    Action addLabelView;                          // not in a menu
    Action addTacho;                              // add_tacho_
    Action addNotesView;                          // add_notes_view_
    Action addNumberView;                         // add_number_view_
    Action addRadarView;                          // add_radar_view_
    Action addStatusLight;                        // add_status_light_
    Action addUserConfigure;                      // add_user_configure_
    Action layoutNewTab;                          // layout_new_tab_
    Action layoutCloseAll;                        // layout_close_all_
    Action layoutFullscreen;                      // layout_fullscreen_
    Action layoutWindows;                         // layout_windows_
    Action layoutPrevTabGroup;                    // layout_prev_tab_group_
    Action layoutNextTabGroup;                    // layout_next_tab_group_
    std::array<Action, kTabCount> tabGroups;      // layout_view_tabgroup_1 ... layout_view_tabgroup_10
    Action quickModeEnable;                       // quick_mode_enable_
    Action quickModeDownloadReplace;              // quick_mode_download_replace_logs_
    Action quickModeReset;                        // quick_mode_reset_
    Action settingsProjectSetup;                  // settings_project_setup_
    Action settingsPreferences;                   // settings_preferences_
    Action settingsActions;                       // settings_actions_
    Action settingsLayers;                        // settings_layers_
    Action configureDarkMode;                     // configure_dark_mode_
    Action help{wxID_HELP};
    Action about{wxID_ABOUT};
    Action startPage;
    Action checkForUpdate;
    Action checkForUpdateTest;
    Action contextConfigure;           // context_configure_
    Action contextAddMarker;           // context_add_marker_
    Action contextEditPalette;         // context_edit_palette_
    Action contextZoomToSelection;     // context_zoom_to_selection_
    Action contextZoomToMainLayer;     // context_zoom_to_main_layer_
    Action contextZoomToAll;           // context_zoom_to_all_
    Action contextVerticalExpandAll;   // context_vertical_exp_all_
    Action contextVerticalUnexpandAll; // context_vertical_unexp_all_
    Action contextRenameView;          // context_rename_view_
    Action contextTakeScreenShot;      // context_take_screen_shot_

    // The keyboard scheme last applied; empty until one is.
    quor::String currentSchemeName;

    // The windows that show the table, taken out of the action handler when the table goes.
    void setShownBy(wxWindow* frame, wxAuiToolBar* toolBar);

private:
    friend class AppMainFrame;

    void initRows(AppMainFrame* frame, wxWindow* owner);
    void initArrays(AppMainFrame* frame, wxWindow* owner);
    void setNames();
    void setFlags();

    wxWindow* m_frame = nullptr;
    wxWeakRef<wxWindow> m_toolBar;
};

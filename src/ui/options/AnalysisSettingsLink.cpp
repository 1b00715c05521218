/*
 * Forwards the analysis pages' reads and changes to the CDataMgr singleton, and their commands to
 * the command manager. The link has no state: each call fetches the singleton again and passes its
 * arguments on unchanged, so range checks are up to the pages. Since the methods are virtual, a
 * derived link can take over any of them.
 */
#include "ui/options/AnalysisSettingsLink.h"

#include "commands/CommandManager.h"

CDataMgr::AnalysisSettings AnalysisSettingsLink::getAnalysisSettings() { return CDataMgr::getInstance()->getAnalysisSettings(); }
int AnalysisSettingsLink::getSampleRate() { return CDataMgr::getInstance()->getSampleRate(); }

void AnalysisSettingsLink::setWindow (int windowType, const juce::String& target) { CDataMgr::getInstance()->setWindow (windowType, target); }
void AnalysisSettingsLink::setFFTSize (int size, const juce::String& target) { CDataMgr::getInstance()->setFFTSize (size, target); }
void AnalysisSettingsLink::setPeakHoldEnable (bool on) { CDataMgr::getInstance()->setPeakHoldEnable (on); }
void AnalysisSettingsLink::setPeakHold (int type, int holdTimeMs, bool fromUnaveraged) { CDataMgr::getInstance()->setPeakHold (type, holdTimeMs, fromUnaveraged); }
void AnalysisSettingsLink::setMagAvgPolar (bool polar, const juce::String& target) { CDataMgr::getInstance()->setMagAvgPolar (polar, target); }
void AnalysisSettingsLink::setCoherenceBlanking (float threshold) { CDataMgr::getInstance()->setCoherenceBlanking (threshold); }
void AnalysisSettingsLink::setLiveIRFFTSize (int size) { CDataMgr::getInstance()->setLiveIRFFTSize (size); }
void AnalysisSettingsLink::setLiveIRAveraging (int value) { CDataMgr::getInstance()->setLiveIRAveraging (value); }

bool AnalysisSettingsLink::execute (ICommand& command) { return getCommandManager().execute (&command); }

AnalysisSettingsLink& AnalysisSettingsLink::getDefault()
{
    // Created on the first call and kept until the program ends, so pages may hold the reference
    // for their whole life.
    static AnalysisSettingsLink link;
    return link;
}

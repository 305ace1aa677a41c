// Project storage and files: the store, the hub, the open project's life,
// the legacy migration, file saving and import.
export {
  setStore, hubKey, projectKeyPrefix, projectKey, legacyKey, panelsKey, startStoreJournal,
  type KeyValueStore,
} from './store';
export { makeProjectId, migratedProjectId } from './projectIds';
export {
  loadHub, saveHub, readProject, renameProject, duplicateProject, deleteProject,
  type HubEntry, type HubRecord,
} from './hub';
export {
  save, createProject, openProject, showSplash, currentProjectId, isProjectOpen,
  nextProjectName, newProjectName, storeWarningText, openFailedText, currentStoreWarning, onStoreWarning,
} from './session';
export { migrateLegacyState } from './migrate';
export {
  saveJsonFile, fileText, cardFileFields, cardFileData, importAccept,
  saveProjectFile, saveCardFile, saveOutputFile, saveStoredProjectFile,
  type FileKind, type FileWrapper, type FileHandOff,
} from './files';
export {
  importFile, importFromPicker, projectNameFromFile, importMessages,
  type PickedFile, type FilePicker, type ImportContext, type ImportReport, type StatusLine,
} from './importFile';
export { readPanelMemory, writePanelMemory } from './panels';
export {
  Journal, startJournal, journalSettled, setJournal, openJournalDb, journalSeqKey,
  type JournalDb, type JournalEntry, type JournalStore,
} from './journal';
export { createNewProject, confirmDeleteProject, deleteQuestion } from './splashActions';

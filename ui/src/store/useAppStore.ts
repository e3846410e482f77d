import { create } from 'zustand';
import { createJSONStorage, persist, type StateStorage } from 'zustand/middleware';
import type {
  DriveInfo,
  DuplicateGroup,
  FileEntry,
  ImageDateInfo,
  Profile,
  ScanOptions,
  ScanProgress,
  ScanResult,
} from '../types/native';
import type { FolderTemplate } from '../types/templates';
import { restoreKept } from './restore';

export type ThemeMode = 'light' | 'dark';

/** A batch of files a page sent to the trash; kept in memory only. */
export interface ClientUndoEntry {
  kind: 'delete';
  summary: string;
  items: { from: string; to: 'trash' }[];
  id: string;
  timestamp: number;
}

export type NewClientUndoEntry = Omit<ClientUndoEntry, 'id' | 'timestamp'>;

export const DEFAULT_SCAN_OPTIONS: ScanOptions = {
  skip_system: true,
  skip_hidden: true,
  skip_temp: true,
  extra_exclude: [],
};

export const STORE_KEY = 'larkhold-store';
export const STORE_VERSION = 2;
export const UNDO_STACK_LIMIT = 20;
export const UNDO_TOAST_EVENT = 'larkhold:undo-toast';

export interface AppState {
  activeProfile: Profile | null;
  templates: FolderTemplate[];
  drives: DriveInfo[];
  selectedDrive: DriveInfo | null;
  scanResult: ScanResult | null;
  scanning: boolean;
  scanProgress: ScanProgress | null;
  scanOptions: ScanOptions;
  analyzing: boolean;
  duplicates: DuplicateGroup[];
  /** True while the one duplicate search runs, whichever page started it. */
  findingDuplicates: boolean;
  /** Why the last duplicate search of this scan failed, for the Duplicates page. */
  duplicatesError: string | null;
  imageDates: ImageDateInfo[];
  largeFiles: FileEntry[];
  emptyFolders: string[];
  customPath: string | null;
  themeMode: ThemeMode;
  undoStack: ClientUndoEntry[];
  lastScanPath: string | null;
  /** Counts the scans begun: an answer started under an older count belongs to an earlier scan. */
  scanEpoch: number;
}

export interface AppActions {
  setActiveProfile: (profile: Profile | null) => void;
  setTemplates: (templates: FolderTemplate[]) => void;
  setDrives: (drives: DriveInfo[]) => void;
  setSelectedDrive: (drive: DriveInfo | null) => void;
  setScanResult: (result: ScanResult | null) => void;
  setScanning: (scanning: boolean) => void;
  setScanProgress: (progress: ScanProgress | null) => void;
  setScanOptions: (options: ScanOptions) => void;
  setAnalyzing: (analyzing: boolean) => void;
  setDuplicates: (groups: DuplicateGroup[]) => void;
  setFindingDuplicates: (finding: boolean) => void;
  setDuplicatesError: (error: string | null) => void;
  setImageDates: (dates: ImageDateInfo[]) => void;
  setLargeFiles: (files: FileEntry[]) => void;
  setEmptyFolders: (folders: string[]) => void;
  setCustomPath: (path: string | null) => void;
  toggleThemeMode: () => void;
  pushUndo: (entry: NewClientUndoEntry) => void;
  popUndo: () => ClientUndoEntry | undefined;
  setLastScanPath: (path: string | null) => void;
  /** A new scan of `path` begins: what was found for the last one, and what is still looking, is dropped. */
  beginScan: (path: string) => void;
}

export type AppStore = AppState & AppActions;

export const INITIAL_STATE: AppState = {
  activeProfile: null,
  templates: [],
  drives: [],
  selectedDrive: null,
  scanResult: null,
  scanning: false,
  scanProgress: null,
  scanOptions: DEFAULT_SCAN_OPTIONS,
  analyzing: false,
  duplicates: [],
  findingDuplicates: false,
  duplicatesError: null,
  imageDates: [],
  largeFiles: [],
  emptyFolders: [],
  customPath: null,
  themeMode: 'light',
  undoStack: [],
  lastScanPath: null,
  scanEpoch: 0,
};

const KEPT_FIELDS = ['scanOptions', 'activeProfile', 'templates', 'customPath', 'themeMode', 'lastScanPath'] as const;
export type KeptState = Pick<AppState, (typeof KEPT_FIELDS)[number]>;

// A refused write (quota, storage switched off) must not undo the in-memory
// change or throw out of the action that caused it.
const tolerantLocalStorage: StateStorage = {
  getItem: (name) => localStorage.getItem(name),
  setItem: (name, value) => {
    try {
      localStorage.setItem(name, value);
    } catch (err) {
      console.warn(`Could not save ${name}:`, err);
    }
  },
  removeItem: (name) => localStorage.removeItem(name),
};

export const useAppStore = create<AppStore>()(
  persist(
    (set, get) => ({
      ...INITIAL_STATE,
      setActiveProfile: (activeProfile) => set({ activeProfile }),
      setTemplates: (templates) => set({ templates }),
      setDrives: (drives) => set({ drives }),
      setSelectedDrive: (selectedDrive) => set({ selectedDrive }),
      setScanResult: (scanResult) => set({ scanResult }),
      setScanning: (scanning) => set({ scanning }),
      setScanProgress: (scanProgress) => set({ scanProgress }),
      setScanOptions: (scanOptions) => set({ scanOptions }),
      setAnalyzing: (analyzing) => set({ analyzing }),
      setDuplicates: (duplicates) => set({ duplicates }),
      setFindingDuplicates: (findingDuplicates) => set({ findingDuplicates }),
      setDuplicatesError: (duplicatesError) => set({ duplicatesError }),
      setImageDates: (imageDates) => set({ imageDates }),
      setLargeFiles: (largeFiles) => set({ largeFiles }),
      setEmptyFolders: (emptyFolders) => set({ emptyFolders }),
      setCustomPath: (customPath) => set({ customPath }),
      toggleThemeMode: () => set((s) => ({ themeMode: s.themeMode === 'dark' ? 'light' : 'dark' })),
      pushUndo: (entry) => {
        const stamped: ClientUndoEntry = {
          ...entry,
          id: crypto.randomUUID(),
          timestamp: Date.now(),
        };
        set((s) => ({ undoStack: [stamped, ...s.undoStack].slice(0, UNDO_STACK_LIMIT) }));
        window.dispatchEvent(new CustomEvent(UNDO_TOAST_EVENT, { detail: { summary: stamped.summary } }));
      },
      popUndo: () => {
        const [newest, ...rest] = get().undoStack;
        if (!newest) return undefined;
        set({ undoStack: rest });
        return newest;
      },
      setLastScanPath: (lastScanPath) => set({ lastScanPath }),
      beginScan: (path) =>
        set((s) => ({
          scanEpoch: s.scanEpoch + 1,
          scanning: true,
          scanResult: null,
          lastScanPath: path,
          // Findings of the previous scan describe other files: the analysis
          // pages must not offer them (for deletion, too) as this scan's.
          duplicates: [],
          largeFiles: [],
          emptyFolders: [],
          imageDates: [],
          // Searches still running for it will be dropped when they answer.
          analyzing: false,
          findingDuplicates: false,
          duplicatesError: null,
        })),
    }),
    {
      name: STORE_KEY,
      version: STORE_VERSION,
      storage: createJSONStorage(() => tolerantLocalStorage),
      partialize: (s): KeptState => Object.fromEntries(KEPT_FIELDS.map((field) => [field, s[field]])) as KeptState,
      // Only the kept fields come back, each over its default and of the
      // right type: a record that also holds a scan result or a busy flag,
      // or a partial scanOptions (hand-edited, or written by another
      // build), must not bring them back at launch.
      merge: (stored, current) => ({ ...current, ...restoreKept(stored, { scanOptions: DEFAULT_SCAN_OPTIONS }) }),
    },
  ),
);

/**
 * Marks the scan that is current now. The answer of a call started here may
 * arrive after a new scan has begun; `stillCurrent()` is then false and the
 * answer, which describes the earlier scan's files, is dropped.
 */
export function markScan(): { stillCurrent: () => boolean } {
  const epoch = useAppStore.getState().scanEpoch;
  return { stillCurrent: () => useAppStore.getState().scanEpoch === epoch };
}

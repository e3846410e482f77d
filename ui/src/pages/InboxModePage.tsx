import { useEffect, useMemo, useRef, useState } from 'react';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Card from '@mui/material/Card';
import Chip from '@mui/material/Chip';
import CircularProgress from '@mui/material/CircularProgress';
import LinearProgress from '@mui/material/LinearProgress';
import Typography from '@mui/material/Typography';
import FolderIcon from '@mui/icons-material/Folder';
import { invoke } from '../bridge';
import PageHeader from '../components/PageHeader';
import { chooseFolder } from '../lib/chooseFolder';
import { noteTrashed } from '../lib/trashed';
import { visibleName } from '../lib/visibleName';
import { useAppStore } from '../store/useAppStore';
import type { FileEntry } from '../types/native';
import FileCard from './InboxModePage/FileCard';
import { MoveDialog, RenameDialog } from './InboxModePage/InboxDialogs';
import {
  INBOX_FOLDERS,
  moveDestination,
  remainingFiles,
  renameDestination,
  shortcutPath,
  THUMBNAIL_PX,
} from './InboxModePage/inboxRules';

interface Message {
  text: string;
  severity: 'success' | 'info' | 'warning' | 'error';
  /** Said below the text: what went wrong with work that was done. */
  detail?: string;
}

function ChooseFolder({ home, onOpen, onBrowse }: { home: string; onOpen: (f: string) => void; onBrowse: () => void }) {
  return (
    <Card sx={{ p: 3, maxWidth: 560 }}>
      <Typography sx={{ fontSize: 15, fontWeight: 600, mb: 2 }}>Choose an inbox folder</Typography>
      <Box sx={{ display: 'flex', flexWrap: 'wrap', gap: 1 }}>
        {home &&
          INBOX_FOLDERS.map((name) => (
            <Button key={name} variant="outlined" size="small" onClick={() => onOpen(shortcutPath(home, name))}>
              {name}
            </Button>
          ))}
        <Button variant="contained" size="small" startIcon={<FolderIcon />} onClick={onBrowse}>
          Browse folder…
        </Button>
      </Box>
    </Card>
  );
}

function InboxZero({ total, onStartOver }: { total: number; onStartOver: () => void }) {
  return (
    <Card sx={{ p: 5, textAlign: 'center', maxWidth: 420, mx: 'auto' }}>
      <Typography sx={{ fontSize: 48 }}>🎉</Typography>
      <Typography variant="h5" component="h2" sx={{ fontWeight: 700, mt: 1 }}>
        Inbox zero!
      </Typography>
      <Typography sx={{ color: 'text.secondary', mt: 1, mb: 3 }}>All {total} files processed.</Typography>
      <Button variant="outlined" onClick={onStartOver}>
        Start over
      </Button>
    </Card>
  );
}

export default function InboxModePage() {
  const [home, setHome] = useState('');
  const [folder, setFolder] = useState<string | null>(null);
  const [files, setFiles] = useState<FileEntry[]>([]);
  const [done, setDone] = useState<ReadonlySet<string>>(new Set());
  const [loading, setLoading] = useState(false);
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<Message | null>(null);
  const [moving, setMoving] = useState<FileEntry | null>(null);
  const [renaming, setRenaming] = useState<FileEntry | null>(null);
  const [thumbnail, setThumbnail] = useState<string | null>(null);
  const mounted = useRef(true);
  const listing = useRef(0);

  useEffect(() => {
    mounted.current = true;
    invoke('plugin:path|resolve_directory', { directory: 'home' }).then(
      (path) => mounted.current && setHome(path),
      () => {}, // no shortcuts then
    );
    return () => {
      mounted.current = false;
    };
  }, []);

  const remaining = useMemo(() => remainingFiles(files, done), [files, done]);
  const current = remaining[0] ?? null;

  useEffect(() => {
    setThumbnail(null);
    if (!current || current.category !== 'image') return;
    let live = true;
    invoke('get_thumbnail', { path: current.path, maxPx: THUMBNAIL_PX }).then(
      (url) => live && setThumbnail(url),
      () => {},
    );
    return () => {
      live = false;
    };
  }, [current]);

  const openFolder = async (path: string) => {
    const id = ++listing.current;
    setFolder(path);
    setLoading(true);
    setDone(new Set());
    setMessage(null);
    try {
      const list = await invoke('list_folder_files', { folder: path });
      if (mounted.current && id === listing.current) setFiles(list);
    } catch {
      // a refused listing leaves the page as it was
    } finally {
      if (mounted.current && id === listing.current) setLoading(false);
    }
  };

  const browse = async () => {
    const chosen = await chooseFolder();
    if (chosen && mounted.current) openFolder(chosen);
  };

  const changeFolder = () => {
    listing.current++;
    setFolder(null);
    setFiles([]);
    setDone(new Set());
    setLoading(false);
  };

  const handled = (path: string, text?: string, severity: Message['severity'] = 'success', detail?: string) => {
    setDone((d) => new Set(d).add(path));
    if (text) setMessage({ text, severity, detail });
  };

  // One request at a time; a refused request changes nothing.
  const act = async (work: () => Promise<void>) => {
    setBusy(true);
    try {
      await work();
    } catch {
      // the shell itself failed: nothing to show
    } finally {
      if (mounted.current) setBusy(false);
    }
  };

  const remove = (file: FileEntry) =>
    act(async () => {
      const result = await invoke('delete_files', { paths: [file.path] });
      if (!mounted.current) return;
      if (result.deleted > 0) {
        // Gone from the scan's file lists too, until the next scan.
        noteTrashed(useAppStore.getState().scanResult, new Set([file.path]));
        handled(file.path, `Deleted: ${visibleName(file.name)}`);
      }
      // The file is still there: it stays current, with the reason.
      else setMessage({ text: `Error: ${visibleName(result.errors[0] ?? '')}`, severity: 'error' });
    });

  const rename = (file: FileEntry, dst: string, success: string, failure: string) =>
    act(async () => {
      const result = await invoke('rename_files', { renames: [{ src: file.path, dst }] });
      if (!mounted.current) return;
      if (result.done > 0) {
        // Made, yet with something to tell: it could not be written to the undo log, say.
        const errors = result.errors.map((e) => visibleName(e)).join(' ');
        handled(file.path, success, errors ? 'warning' : 'success', errors || undefined);
      } else setMessage({ text: `${failure}: ${visibleName(result.errors[0] ?? '')}`, severity: 'error' });
    });

  const n = files.length;
  const k = done.size;
  const m = remaining.length;

  return (
    <Box sx={{ p: 3 }}>
      <PageHeader
        title="Inbox Mode"
        subtitle="Triage files one-by-one. Keep, move, rename, or delete — work through your Downloads or Desktop in minutes."
        sx={{ mb: 3 }}
      />

      {folder === null ? (
        <ChooseFolder home={home} onOpen={openFolder} onBrowse={browse} />
      ) : (
        <>
          <Box sx={{ display: 'flex', alignItems: 'center', flexWrap: 'wrap', gap: 1, mb: 2 }}>
            <Chip
              size="small"
              icon={<FolderIcon />}
              label={visibleName(folder)}
              title={visibleName(folder)}
              sx={{ maxWidth: 320, fontSize: 11 }}
            />
            <Chip size="small" label={`${n} files`} />
            <Chip size="small" color="success" variant="outlined" label={`${k} done`} />
            <Chip size="small" color={m === 0 ? 'success' : 'default'} label={`${m} left`} />
            <Button variant="outlined" size="small" onClick={changeFolder} sx={{ ml: 'auto' }}>
              Change folder
            </Button>
          </Box>
          {n > 0 && (
            <Box sx={{ mb: 2 }}>
              <LinearProgress
                variant="determinate"
                value={(k / n) * 100}
                aria-label="Files processed"
                sx={{ height: 6, borderRadius: 3 }}
              />
              <Typography variant="caption" sx={{ color: 'text.secondary' }}>
                {k} of {n} processed
              </Typography>
            </Box>
          )}
          {message && (
            <Alert severity={message.severity} onClose={() => setMessage(null)} sx={{ mb: 2, wordBreak: 'break-word' }}>
              {message.text}
              {message.detail && <Box sx={{ mt: 0.5 }}>{message.detail}</Box>}
            </Alert>
          )}
          {loading ? (
            <Box sx={{ display: 'flex', justifyContent: 'center', p: 4 }}>
              <CircularProgress size={32} aria-label="Loading files" />
            </Box>
          ) : current ? (
            <FileCard
              file={current}
              thumbnail={thumbnail}
              after={m - 1}
              busy={busy}
              onKeep={() => handled(current.path, `Kept: ${visibleName(current.name)}`, 'info')}
              onMove={() => setMoving(current)}
              onRename={() => setRenaming(current)}
              onDelete={() => remove(current)}
            />
          ) : (
            n > 0 && <InboxZero total={n} onStartOver={() => setDone(new Set())} />
          )}
        </>
      )}

      <MoveDialog
        file={moving}
        onBrowse={chooseFolder}
        onCancel={() => setMoving(null)}
        onMove={(destination) => {
          const file = moving!;
          setMoving(null);
          rename(file, moveDestination(file, destination), `Moved to: ${visibleName(destination)}`, 'Move failed');
        }}
      />
      <RenameDialog
        file={renaming}
        onCancel={() => setRenaming(null)}
        onRename={(newName) => {
          const file = renaming!;
          setRenaming(null);
          rename(file, renameDestination(file, newName), `Renamed to: ${visibleName(newName)}`, 'Rename failed');
        }}
      />
    </Box>
  );
}

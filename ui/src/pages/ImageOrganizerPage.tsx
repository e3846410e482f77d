import { useMemo, useState } from 'react';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Card from '@mui/material/Card';
import CardContent from '@mui/material/CardContent';
import Chip from '@mui/material/Chip';
import CircularProgress from '@mui/material/CircularProgress';
import Divider from '@mui/material/Divider';
import FormControl from '@mui/material/FormControl';
import FormControlLabel from '@mui/material/FormControlLabel';
import InputLabel from '@mui/material/InputLabel';
import MenuItem from '@mui/material/MenuItem';
import Select from '@mui/material/Select';
import Switch from '@mui/material/Switch';
import Table from '@mui/material/Table';
import TableBody from '@mui/material/TableBody';
import TableCell from '@mui/material/TableCell';
import TableHead from '@mui/material/TableHead';
import TableRow from '@mui/material/TableRow';
import TextField from '@mui/material/TextField';
import Typography from '@mui/material/Typography';
import FolderOpen from '@mui/icons-material/FolderOpen';
import { invoke } from '../bridge';
import { chooseFolder } from '../lib/chooseFolder';
import NameText from '../components/NameText';
import BusyDialog from '../components/BusyDialog';
import PageHeader from '../components/PageHeader';
import { formatBytes } from '../lib/format';
import { useAppStore } from '../store/useAppStore';
import type { OrganizeResult } from '../types/native';
import { plannedDestination, type DateStructure } from './ImageOrganizerPage/plannedFolder';

const PREVIEW_ROWS = 20;

export default function ImageOrganizerPage() {
  const imageDates = useAppStore((s) => s.imageDates);
  const [destination, setDestination] = useState('');
  const [mode, setMode] = useState<'copy' | 'move'>('copy');
  const [structure, setStructure] = useState<DateStructure>('YYYY/MM/DD');
  const [exifOnly, setExifOnly] = useState(false);
  const [running, setRunning] = useState(false);
  const [result, setResult] = useState<OrganizeResult | null>(null);

  const withExif = useMemo(() => imageDates.filter((i) => i.has_exif).length, [imageDates]);
  const toSend = useMemo(() => (exifOnly ? imageDates.filter((i) => i.has_exif) : imageDates), [imageDates, exifOnly]);
  const withoutExif = imageDates.length - withExif;

  const browse = () => {
    void chooseFolder().then((path) => path !== null && setDestination(path));
  };

  const run = async () => {
    if (!destination) return;
    setRunning(true);
    setResult(null);
    try {
      setResult(await invoke('organize_images', { images: toSend, opts: { destination, mode, structure } }));
    } catch {
      // A rejected call shows no result.
    } finally {
      setRunning(false);
    }
  };

  return (
    <Box sx={{ maxWidth: 800, p: 3 }}>
      <PageHeader title="Image Organizer" sx={{ mb: 1.5 }} />
      <Box sx={{ display: 'flex', gap: 1, flexWrap: 'wrap', mb: 2 }}>
        <Chip label={`${imageDates.length} images total`} />
        <Chip color="success" label={`${withExif} with EXIF date`} />
        {withoutExif > 0 && <Chip color="warning" label={`${withoutExif} no EXIF (uses file date)`} />}
      </Box>

      <BusyDialog
        open={running}
        title={mode === 'copy' ? 'Copying images…' : 'Moving images…'}
        current={0}
        total={toSend.length}
        message="Working on it — large batches can take a few minutes. The dialog will close when done."
      />

      <Card sx={{ mb: 2 }}>
        <CardContent sx={{ display: 'flex', flexDirection: 'column', gap: 2 }}>
          <Typography sx={{ fontWeight: 700 }}>Options</Typography>
          <Box sx={{ display: 'flex', gap: 1 }}>
            <TextField
              label="Destination Folder"
              size="small"
              fullWidth
              placeholder="/home/me/Pictures/Organized"
              value={destination}
              onChange={(e) => setDestination(e.target.value)}
            />
            <Button variant="outlined" startIcon={<FolderOpen />} onClick={browse} sx={{ flexShrink: 0 }}>
              Browse
            </Button>
          </Box>
          <Box sx={{ display: 'flex', gap: 2, flexWrap: 'wrap' }}>
            <FormControl size="small" sx={{ minWidth: 180 }}>
              <InputLabel id="io-mode">Mode</InputLabel>
              <Select
                labelId="io-mode"
                label="Mode"
                value={mode}
                onChange={(e) => setMode(e.target.value as 'copy' | 'move')}
              >
                <MenuItem value="copy">Copy (safe)</MenuItem>
                <MenuItem value="move">Move</MenuItem>
              </Select>
            </FormControl>
            <FormControl size="small" sx={{ minWidth: 200 }}>
              <InputLabel id="io-structure">Folder Structure</InputLabel>
              <Select
                labelId="io-structure"
                label="Folder Structure"
                value={structure}
                onChange={(e) => setStructure(e.target.value as DateStructure)}
              >
                <MenuItem value="YYYY/MM/DD">Year / Month / Day</MenuItem>
                <MenuItem value="YYYY/MM">Year / Month</MenuItem>
                <MenuItem value="YYYY">Year only</MenuItem>
              </Select>
            </FormControl>
          </Box>
          <FormControlLabel
            control={<Switch checked={exifOnly} onChange={(e) => setExifOnly(e.target.checked)} />}
            label="Only organize images with EXIF date"
          />
          <Divider />
          <Box sx={{ display: 'flex', alignItems: 'center', gap: 2, flexWrap: 'wrap' }}>
            <Button
              variant="contained"
              disabled={!destination || toSend.length === 0 || running}
              onClick={() => void run()}
              startIcon={running ? <CircularProgress size={16} color="inherit" /> : undefined}
            >
              {mode === 'copy' ? 'Copy' : 'Move'} {toSend.length} Images
            </Button>
            <Typography sx={{ color: 'text.secondary', fontSize: 13, wordBreak: 'break-all', minWidth: 0 }}>
              → {destination || 'pick destination first'}/{structure}
            </Typography>
          </Box>
        </CardContent>
      </Card>

      {result && (
        <Alert severity={result.errors.length ? 'warning' : 'success'} onClose={() => setResult(null)} sx={{ mb: 2 }}>
          <Typography sx={{ fontWeight: 700, fontSize: 13 }}>
            {result.moved} images {mode === 'copy' ? 'copied' : 'moved'} successfully.
          </Typography>
          {result.skipped > 0 && <Typography sx={{ fontSize: 13 }}>{result.skipped} skipped.</Typography>}
          {result.errors.slice(0, 5).map((e, i) => (
            <Typography key={i} sx={{ fontSize: 12, color: 'error.text', overflowWrap: 'anywhere' }}>
              {e}
            </Typography>
          ))}
        </Alert>
      )}

      {imageDates.length > 0 && (
        <Box>
          <Typography sx={{ fontWeight: 700, mb: 1 }}>Preview (first 20)</Typography>
          <Card>
            <Table size="small" sx={{ '& td, & th': { fontSize: 12 }, tableLayout: 'fixed' }}>
              <TableHead>
                <TableRow>
                  <TableCell sx={{ width: '28%' }}>Name</TableCell>
                  <TableCell sx={{ width: 170 }}>EXIF Date</TableCell>
                  <TableCell sx={{ width: 80 }}>Size</TableCell>
                  <TableCell>Destination</TableCell>
                </TableRow>
              </TableHead>
              <TableBody>
                {imageDates.slice(0, PREVIEW_ROWS).map((img) => (
                  <TableRow key={img.path}>
                    <TableCell dir="auto" sx={{ overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}>
                      <NameText text={img.name} />
                    </TableCell>
                    <TableCell>
                      {img.has_exif ? (
                        <Chip size="small" color="success" label={img.exif_date ?? '—'} />
                      ) : (
                        <Chip size="small" color="warning" label={img.fallback_date} />
                      )}
                    </TableCell>
                    <TableCell>{formatBytes(img.size)}</TableCell>
                    <TableCell sx={{ color: 'text.secondary', wordBreak: 'break-all' }}>
                      {plannedDestination(img, structure, destination)}
                    </TableCell>
                  </TableRow>
                ))}
              </TableBody>
            </Table>
          </Card>
        </Box>
      )}
    </Box>
  );
}

import { useState } from 'react';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Card from '@mui/material/Card';
import CardContent from '@mui/material/CardContent';
import Chip from '@mui/material/Chip';
import CircularProgress from '@mui/material/CircularProgress';
import Divider from '@mui/material/Divider';
import ToggleButton from '@mui/material/ToggleButton';
import ToggleButtonGroup from '@mui/material/ToggleButtonGroup';
import Typography from '@mui/material/Typography';
import ColorLens from '@mui/icons-material/ColorLens';
import EmojiEmotions from '@mui/icons-material/EmojiEmotions';
import FolderOpen from '@mui/icons-material/FolderOpen';
import Palette from '@mui/icons-material/Palette';
import { invoke } from '../bridge';
import { chooseFolder } from '../lib/chooseFolder';
import { errorText } from '../lib/errors';
import EmojiPicker from '../components/EmojiPicker';
import PageHeader from '../components/PageHeader';
import FluentIconPicker from '../components/FluentIconPicker';
import IconSourceToggle from '../components/IconSourceToggle';
import UploadBox from '../components/UploadBox';
import { findEmojiCollection } from '../icons/emojiCollections';
import { DEFAULT_EMOJI_COLLECTION, type FluentIcon, type IconSource } from '../icons/vocabularies';
import { useObjectUrl } from '../lib/useObjectUrl';
import ColorSwatches from './FolderThemePage/ColorSwatches';
import ThemePreview from './FolderThemePage/ThemePreview';
import CardCaption from './FolderThemePage/CardCaption';
import { canApply, colorLabel, themePicture, type ThemeChoice, type ThemeStyle } from './FolderThemePage/themeChoice';

const DEFAULT_COLOR = '#1a73e8';
const DEFAULT_EMOJI = '📁';

export default function FolderThemePage() {
  const [folder, setFolder] = useState('');
  const [style, setStyle] = useState<ThemeStyle>('emoji-only');
  const [color, setColor] = useState(DEFAULT_COLOR);
  const [emoji, setEmoji] = useState(DEFAULT_EMOJI);
  const [collection, setCollection] = useState(DEFAULT_EMOJI_COLLECTION);
  const [applying, setApplying] = useState(false);
  const [applied, setApplied] = useState(false);
  const [error, setError] = useState('');
  const [image, setImage] = useState<{ name: string; bytes: number[]; type: string } | null>(null);
  const [source, setSource] = useState<IconSource>('emoji');
  const [fluentIcon, setFluentIcon] = useState<FluentIcon | null>(null);
  const imageUrl = useObjectUrl(image?.bytes, image?.type);

  const choice: ThemeChoice = { style, source, color, emoji, image, fluentIcon };

  const pickFolder = () => {
    void chooseFolder().then((path) => {
      if (path === null) return;
      setFolder(path);
      setApplied(false);
      setError('');
    });
  };

  const chooseEmoji = (next: string) => {
    setEmoji(next);
    setImage(null);
    const home = findEmojiCollection(next);
    if (home !== collection) setCollection(home);
  };

  const apply = async () => {
    if (!folder) return;
    setApplying(true);
    setApplied(false);
    setError('');
    try {
      const picture = themePicture(choice);
      const pngBytes = await picture.render();
      await invoke('apply_folder_theme', { path: folder, emoji: picture.emoji, color, pngBytes });
      setApplied(true);
    } catch (err) {
      setError(errorText(err));
    } finally {
      setApplying(false);
    }
  };

  const reset = () => {
    setColor(DEFAULT_COLOR);
    setEmoji(DEFAULT_EMOJI);
    setApplied(false);
    setError('');
  };

  const label = colorLabel(color);
  const applyLabel = applying
    ? 'Applying…'
    : style === 'color'
      ? 'Apply Color'
      : style === 'icon'
        ? 'Apply Folder Icon'
        : 'Apply Icon';

  return (
    <Box sx={{ maxWidth: 820, p: 3 }}>
      <PageHeader
        title="Folder Theme"
        weight={800}
        icon={<ColorLens sx={{ fontSize: 28, color: 'primary.main' }} />}
        subtitle="Apply a custom color, icon, or emoji to any folder — visible in the file manager."
        sx={{ mb: 3 }}
      />

      <Box sx={{ display: 'flex', gap: 3, alignItems: 'flex-start' }}>
        <Box sx={{ flex: 1, minWidth: 0, display: 'flex', flexDirection: 'column', gap: 2 }}>
          <Card>
            <CardContent>
              <CardCaption>1 · Target Folder</CardCaption>
              <Button
                fullWidth
                variant={folder ? 'outlined' : 'contained'}
                startIcon={<FolderOpen />}
                onClick={pickFolder}
                sx={{ justifyContent: 'flex-start', fontFamily: 'monospace', textAlign: 'left', overflow: 'hidden' }}
              >
                <Box component="span" sx={{ overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}>
                  {folder || 'Browse for folder…'}
                </Box>
              </Button>
            </CardContent>
          </Card>

          <Card>
            <CardContent>
              <CardCaption>2 · Theme Style</CardCaption>
              <ToggleButtonGroup
                exclusive
                size="small"
                value={style}
                onChange={(_, v: ThemeStyle | null) => v && setStyle(v)}
                sx={{ mb: 2 }}
              >
                <ToggleButton value="color">
                  <Palette sx={{ fontSize: 18, mr: 0.75 }} />
                  Color
                </ToggleButton>
                <ToggleButton value="icon">
                  <EmojiEmotions sx={{ fontSize: 18, mr: 0.75 }} />
                  Folder Icon
                </ToggleButton>
                <ToggleButton value="emoji-only">⭐&nbsp;Icon Only</ToggleButton>
              </ToggleButtonGroup>

              {style === 'color' && (
                <Box>
                  <ColorSwatches value={color} onChange={setColor} size={30} />
                  <Box sx={{ display: 'flex', alignItems: 'center', gap: 1, mt: 2 }}>
                    <Box sx={{ width: 18, height: 18, borderRadius: '4px', bgcolor: color }} />
                    <Typography sx={{ fontFamily: 'monospace', fontSize: 13 }}>{color}</Typography>
                    <Chip
                      size="small"
                      label={label ?? 'Custom'}
                      sx={{ color, bgcolor: `${color}33`, fontWeight: 600 }}
                    />
                  </Box>
                </Box>
              )}

              {style === 'icon' && (
                <Box>
                  <EmojiPicker
                    value={emoji}
                    onChange={chooseEmoji}
                    collection={collection}
                    onCollectionChange={setCollection}
                  />
                  <Divider sx={{ my: 2 }} />
                  <Typography sx={{ fontSize: 12, fontWeight: 600, color: 'text.secondary', mb: 1 }}>
                    Folder color accent
                  </Typography>
                  <ColorSwatches value={color} onChange={setColor} size={22} />
                </Box>
              )}

              {style === 'emoji-only' && (
                <Box>
                  <IconSourceToggle value={source} onChange={setSource} sx={{ mb: 1.5 }} />
                  {source === 'emoji' && (
                    <>
                      <Typography sx={{ fontSize: 12, color: 'text.secondary', mb: 1 }}>
                        System emoji rendered with subtle 3D depth.
                      </Typography>
                      <EmojiPicker
                        value={emoji}
                        onChange={chooseEmoji}
                        collection={collection}
                        onCollectionChange={setCollection}
                      />
                    </>
                  )}
                  {source === '3d' && (
                    <>
                      <Typography sx={{ fontSize: 12, color: 'text.secondary', mb: 1 }}>
                        Premium 3D-rendered icons from Microsoft Fluent · included with the app, no internet needed.
                      </Typography>
                      <FluentIconPicker selected={fluentIcon} onChange={setFluentIcon} />
                    </>
                  )}
                  {source === 'custom' && (
                    <UploadBox
                      image={image && imageUrl ? { name: image.name, url: imageUrl } : null}
                      hint="PNG / JPG / WebP — perfect for AI-generated 3D icons"
                      onPick={(bytes, name, type) => {
                        setImage({ bytes, name, type });
                        setError('');
                      }}
                      onRemove={() => setImage(null)}
                      onReadError={() => setError('Failed to read image file')}
                    />
                  )}
                </Box>
              )}
            </CardContent>
          </Card>

          <Box sx={{ display: 'flex', gap: 1.5 }}>
            <Button
              variant="contained"
              size="large"
              fullWidth
              disabled={!canApply(folder, applying, choice)}
              onClick={() => void apply()}
              startIcon={applying ? <CircularProgress size={16} color="inherit" /> : <Palette />}
            >
              {applyLabel}
            </Button>
            <Button variant="outlined" size="large" disabled={applying} onClick={reset}>
              Reset
            </Button>
          </Box>

          {applied && (
            <Alert severity="success">
              <Typography sx={{ fontWeight: 700, fontSize: 13 }}>Theme applied!</Typography>
              <Typography sx={{ fontSize: 13 }}>
                Press <b>F5</b> in the file manager or navigate away and back to see the icon.
              </Typography>
            </Alert>
          )}
          {error && (
            <Alert severity="error" sx={{ wordBreak: 'break-word' }}>
              {error}
            </Alert>
          )}
        </Box>

        <ThemePreview folder={folder} choice={choice} imageUrl={imageUrl} />
      </Box>
    </Box>
  );
}

import Box from '@mui/material/Box';
import Divider from '@mui/material/Divider';
import Paper from '@mui/material/Paper';
import Typography from '@mui/material/Typography';
import FolderIcon from '../../components/FolderIcon';
import CardCaption from './CardCaption';
import { colorLabel, folderDisplayName, type ThemeChoice } from './themeChoice';

const SIZES = [28, 44, 68];
const PICTURE_STYLE = {
  maxWidth: 100,
  maxHeight: 100,
  objectFit: 'contain',
  filter: 'drop-shadow(0 6px 12px rgba(0,0,0,0.4))',
} as const;

export default function ThemePreview({
  folder,
  choice,
  imageUrl,
}: {
  folder: string;
  choice: ThemeChoice;
  imageUrl: string | null;
}) {
  const { style, source, color, emoji, fluentIcon } = choice;
  const colorText = colorLabel(color) ?? color;
  const iconOnly = style === 'emoji-only';
  let caption: string;
  if (style === 'color') caption = colorText;
  else if (style === 'icon') caption = `${emoji} · ${colorText}`;
  // The preview shows what applying would send, so it follows the chosen source.
  else if (source === 'custom') caption = imageUrl ? 'Custom image' : 'No image yet';
  else if (source === '3d') caption = fluentIcon ? `${fluentIcon.name} · 3D Premium` : 'Pick a 3D icon';
  else caption = `${emoji} · icon only`;

  return (
    <Paper
      variant="outlined"
      sx={{
        width: 220,
        flexShrink: 0,
        p: 2,
        position: 'sticky',
        top: 24,
        alignSelf: 'flex-start',
        textAlign: 'center',
        borderRadius: '16px',
      }}
    >
      <CardCaption mb={2}>Live Preview</CardCaption>
      <Box
        sx={{ height: 100, display: 'flex', alignItems: 'center', justifyContent: 'center', mb: 1.5 }}
        data-testid="theme-preview"
      >
        {iconOnly && source === 'custom' && imageUrl ? (
          <img src={imageUrl} alt="" style={PICTURE_STYLE} />
        ) : iconOnly && source === '3d' && fluentIcon ? (
          <img src={fluentIcon.url} alt={fluentIcon.name} style={PICTURE_STYLE} />
        ) : iconOnly ? (
          <Box sx={{ fontSize: 80, lineHeight: 1 }}>{emoji}</Box>
        ) : (
          <FolderIcon color={color} emoji={style === 'icon' ? emoji : undefined} size={100} />
        )}
      </Box>
      <Typography sx={{ fontWeight: 700, wordBreak: 'break-all' }}>
        {folder ? folderDisplayName(folder) : 'My Folder'}
      </Typography>
      <Typography sx={{ fontSize: 12, color: 'text.secondary', mt: 0.5 }}>{caption}</Typography>
      <Divider sx={{ my: 2 }} />
      {iconOnly ? (
        <Box sx={{ display: 'flex', alignItems: 'flex-end', justifyContent: 'center', gap: 1.5 }}>
          {SIZES.map((s) => (
            <Box key={s} sx={{ fontSize: s * 0.8, lineHeight: 1 }}>
              {emoji}
            </Box>
          ))}
        </Box>
      ) : (
        <>
          <Typography sx={{ fontSize: 11, color: 'text.secondary', mb: 1 }}>Sizes</Typography>
          <Box sx={{ display: 'flex', alignItems: 'flex-end', justifyContent: 'center', gap: 1.5 }}>
            {SIZES.map((s) => (
              <FolderIcon key={s} color={color} emoji={style === 'icon' ? emoji : undefined} size={s} animate={false} />
            ))}
          </Box>
        </>
      )}
    </Paper>
  );
}

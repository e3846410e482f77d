import Box from '@mui/material/Box';
import ButtonBase from '@mui/material/ButtonBase';
import Tab from '@mui/material/Tab';
import Tabs from '@mui/material/Tabs';
import Typography from '@mui/material/Typography';
import { alpha, useTheme } from '@mui/material/styles';
import { EMOJI_COLLECTIONS } from '../icons/vocabularies';

export interface EmojiPickerProps {
  value: string;
  onChange: (emoji: string) => void;
  collection: string;
  onCollectionChange: (collection: string) => void;
  highlightColor?: string;
}

/** Tabs of emoji collections over a grid of the chosen collection's emojis. */
export default function EmojiPicker({
  value,
  onChange,
  collection,
  onCollectionChange,
  highlightColor,
}: EmojiPickerProps) {
  const theme = useTheme();
  const highlight = highlightColor ?? theme.palette.primary.main;
  const current = EMOJI_COLLECTIONS.find((c) => c.name === collection) ?? EMOJI_COLLECTIONS[0];
  return (
    <Box>
      <PickerTabs value={current.name} tabs={EMOJI_COLLECTIONS} onChange={onCollectionChange} highlight={highlight} />
      <Typography sx={{ fontSize: 11.5, color: 'text.secondary', mt: 1, mb: 0.75 }}>
        {current.name} · {current.emojis.length} icons
      </Typography>
      <Box sx={{ display: 'flex', flexWrap: 'wrap', gap: 0.5, maxHeight: 200, overflowY: 'auto', p: 0.25 }}>
        {current.emojis.map((emoji, i) => {
          const selected = emoji === value;
          return (
            <ButtonBase
              key={`${emoji}-${i}`}
              onClick={() => onChange(emoji)}
              aria-label={emoji}
              aria-pressed={selected}
              sx={{
                width: 38,
                height: 38,
                fontSize: 22,
                borderRadius: '8px',
                border: '2px solid',
                borderColor: selected ? highlight : 'transparent',
                bgcolor: selected ? alpha(highlight, 0.2) : 'transparent',
                transition: 'transform 0.12s, background-color 0.12s',
                '&:hover': { bgcolor: alpha(highlight, 0.12), transform: 'scale(1.12)' },
              }}
            >
              {emoji}
            </ButtonBase>
          );
        })}
      </Box>
    </Box>
  );
}

export interface PickerTab {
  name: string;
  icon: string;
}

/** The row of scrollable tabs that both pickers share. */
export function PickerTabs({
  value,
  tabs,
  onChange,
  highlight,
}: {
  value: string;
  tabs: PickerTab[];
  onChange: (name: string) => void;
  highlight: string;
}) {
  return (
    <Tabs
      value={value}
      onChange={(_, name: string) => onChange(name)}
      variant="scrollable"
      scrollButtons="auto"
      sx={{
        minHeight: 40,
        '& .MuiTabs-indicator': { backgroundColor: highlight },
        '& .MuiTab-root.Mui-selected': { color: highlight },
      }}
    >
      {tabs.map((tab) => (
        <Tab
          key={tab.name}
          value={tab.name}
          title={tab.name}
          aria-label={tab.name}
          label={<span style={{ fontSize: 20, lineHeight: 1 }}>{tab.icon}</span>}
          sx={{ minWidth: 44, px: 1, minHeight: 40 }}
        />
      ))}
    </Tabs>
  );
}

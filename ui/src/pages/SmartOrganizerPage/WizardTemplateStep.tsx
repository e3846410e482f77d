import { useMemo } from 'react';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import LinearProgress from '@mui/material/LinearProgress';
import Typography from '@mui/material/Typography';
import { alpha } from '@mui/material/styles';
import FolderIcon from '../../components/FolderIcon';
import type { FileEntry } from '../../types/native';
import type { FolderTemplate } from '../../types/templates';
import { rankTemplates } from './routingPlan';
import { StepHeading } from './wizardParts';

export default function WizardTemplateStep({
  templates,
  files,
  selected,
  onSelect,
  onBack,
  onNext,
}: {
  templates: FolderTemplate[];
  files: FileEntry[];
  selected: FolderTemplate | null;
  onSelect: (template: FolderTemplate) => void;
  onBack: () => void;
  onNext: () => void;
}) {
  const ranked = useMemo(() => rankTemplates(templates, files), [templates, files]);
  return (
    <Box>
      <StepHeading
        title="Choose a template"
        line="Templates define the folder structure. Match % shows how many of your files will be routed."
      />
      <Box sx={{ display: 'grid', gridTemplateColumns: 'repeat(auto-fill, minmax(220px, 1fr))', gap: 1.5 }}>
        {ranked.map(({ template, score }) => {
          const isSelected = selected?.id === template.id;
          const { color } = template;
          return (
            <Box
              key={template.id}
              component="button"
              type="button"
              aria-pressed={isSelected}
              onClick={() => onSelect(template)}
              sx={{
                all: 'unset',
                boxSizing: 'border-box',
                cursor: 'pointer',
                p: 1.5,
                borderRadius: '14px',
                border: '2px solid',
                borderColor: isSelected ? color : 'divider',
                bgcolor: isSelected ? `${color}18` : 'background.paper',
                transition: 'background-color 0.15s, border-color 0.15s',
                '&:hover': { bgcolor: `${color}12`, borderColor: `${color}55` },
                '&:focus-visible': { outline: `2px solid ${color}` },
              }}
            >
              <Box sx={{ display: 'flex', alignItems: 'center', gap: 1.25, mb: 1.25 }}>
                <FolderIcon color={color} emoji={template.emoji} size={40} animate={false} />
                <Box sx={{ minWidth: 0 }}>
                  <Typography sx={{ fontSize: 13, fontWeight: 700 }} noWrap>
                    {template.name}
                  </Typography>
                  <Typography sx={{ fontSize: 11.5, color: 'text.secondary' }}>
                    {template.folders.length} folders
                  </Typography>
                </Box>
              </Box>
              <LinearProgress
                variant="determinate"
                value={score}
                sx={(t) => ({
                  height: 5,
                  borderRadius: '3px',
                  bgcolor: alpha(t.palette.text.primary, 0.07),
                  '& .MuiLinearProgress-bar': { bgcolor: color },
                })}
              />
              <Typography sx={{ fontSize: 12, mt: 0.75, color: 'text.secondary' }}>
                <Box component="span" sx={{ color, fontWeight: 700 }}>
                  {score}%
                </Box>{' '}
                of files matched
              </Typography>
            </Box>
          );
        })}
      </Box>
      <Box sx={{ display: 'flex', gap: 1.5, mt: 3 }}>
        <Button variant="outlined" onClick={onBack}>
          Back
        </Button>
        <Button variant="contained" size="large" disabled={!selected} onClick={onNext}>
          Next: Preview Routing
        </Button>
      </Box>
    </Box>
  );
}

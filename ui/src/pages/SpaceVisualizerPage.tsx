import PagePlaceholder from './PagePlaceholder';

export default function SpaceVisualizerPage() {
  return <PagePlaceholder title="Space Visualizer" />;
}

import PagePlaceholder from './PagePlaceholder';

export default function ImageOrganizerPage() {
  return <PagePlaceholder title="Image Organizer" />;
}

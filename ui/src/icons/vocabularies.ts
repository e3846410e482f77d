// The fixed vocabularies of folder icons: emoji collections, the 3D icon
// sets (served by the application itself) and the labelled theme colours.

export interface EmojiCollection {
  name: string;
  icon: string;
  emojis: string[];
}

export interface FluentIcon {
  name: string;
  url: string;
}

export interface FluentIconSet {
  name: string;
  icon: string;
  icons: FluentIcon[];
}

/** Where a folder's icon picture comes from: an emoji, a 3D icon or the user's own picture. */
export type IconSource = 'emoji' | '3d' | 'custom';

export interface ThemeColor {
  label: string;
  color: string;
}

/** Where the application serves the 3D icon pictures (its own origin). */
export const FLUENT_ICON_BASE = '/fluent-3d';

/** 'Rolled-up newspaper' → 'rolled_up_newspaper_3d.png'. */
export function fluentIconFileName(name: string): string {
  const stem = name
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '_')
    .replace(/^_+|_+$/g, '');
  return `${stem}_3d.png`;
}

/** The address of a 3D icon: base, the name as a URI component, '/3D/', the file name. */
export function fluentIconUrl(name: string, base = FLUENT_ICON_BASE): string {
  return `${base}/${encodeURIComponent(name)}/3D/${fluentIconFileName(name)}`;
}

const icons = (names: string[]): FluentIcon[] => names.map((name) => ({ name, url: fluentIconUrl(name) }));

export const EMOJI_COLLECTIONS: EmojiCollection[] = [
  {
    name: 'Classic',
    icon: '📁',
    emojis: ['📁', '📂', '🗂️', '📋', '📌', '📎', '🗃️', '🗄️', '📄', '📝', '📊', '📈', '📉', '📃', '📑', '🗒️', '📰', '📜', '🖇️', '✂️', '🗑️', '🔖'],
  },
  {
    name: 'Books',
    icon: '📚',
    emojis: ['📕', '📗', '📘', '📙', '📔', '📓', '📒', '📚', '📖', '📜', '📃', '📑', '🔖', '📰', '🗞️', '📇'],
  },
  {
    name: 'Work & Office',
    icon: '💼',
    emojis: ['💼', '👔', '🏢', '🏛️', '🏗️', '💻', '🖥️', '📱', '⌨️', '🖱️', '💾', '📡', '🔧', '⚙️', '🗓️', '📅', '📆', '🖇️', '🪪', '💳', '📞', '📠', '📋', '📊', '📈', '📉'],
  },
  {
    name: 'Money & Finance',
    icon: '💰',
    emojis: ['💰', '💳', '💵', '💴', '💶', '💷', '🏦', '💹', '📊', '📈', '📉', '🪙', '💎', '💸', '🤑', '🏧', '💲', '🧾', '🎰'],
  },
  {
    name: 'Media & Photos',
    icon: '🎬',
    emojis: ['📸', '📷', '📹', '📼', '🎬', '🎞️', '🖼️', '🎨', '🎭', '🎙️', '🎤', '🎧', '🎚️', '🎛️', '🎼', '🎵', '🎶', '💽', '💿', '📀', '📺', '📻'],
  },
  {
    name: 'Travel',
    icon: '✈️',
    emojis: ['✈️', '🛫', '🛬', '🚀', '🛸', '🚗', '🚙', '🚕', '🚌', '🚎', '🚐', '🚑', '🚒', '🚓', '🚖', '🚘', '🚍', '🛵', '🏍️', '🚲', '🛴', '⛵', '🛥️', '🚤', '⛴️', '🛳️', '🚢', '🚂', '🚆', '🚇', '🌍', '🌎', '🌏', '🗺️', '🧳', '🏝️', '🗽', '🗼', '🏖️', '⛰️', '🏔️', '🏕️', '⛺', '🎒'],
  },
  {
    name: 'Food',
    icon: '🍕',
    emojis: ['🍕', '🍔', '🍟', '🌭', '🍿', '🥗', '🥙', '🌮', '🌯', '🥪', '🥨', '🥯', '🍱', '🍣', '🍤', '🍙', '🍘', '🍚', '🍜', '🍝', '🍲', '🍛', '🍢', '🍡', '🍧', '🍨', '🍦', '🥧', '🍰', '🎂', '🍮', '🍭', '🍬', '🍫', '🍩', '🍪', '🍯', '🥖', '🥐', '🥞', '🧇', '🥚', '🍳', '🧈', '🥓', '🍖', '🍗', '🥩', '🍤'],
  },
  {
    name: 'Fruits',
    icon: '🍎',
    emojis: ['🍎', '🍏', '🍐', '🍊', '🍋', '🍌', '🍉', '🍇', '🍓', '🫐', '🍈', '🍒', '🍑', '🥭', '🍍', '🥥', '🥝', '🍅', '🍆', '🥑', '🥦', '🥬', '🥒', '🌶️', '🫑', '🌽', '🥕', '🫒', '🧄', '🧅', '🥔', '🍠', '🥜'],
  },
  {
    name: 'Drinks',
    icon: '☕',
    emojis: ['☕', '🍵', '🧉', '🍶', '🍾', '🍷', '🍸', '🍹', '🍺', '🍻', '🥂', '🥃', '🥤', '🧊', '🧋', '🧃', '🥛', '🫖'],
  },
  {
    name: 'Pets & Animals',
    icon: '🐶',
    emojis: ['🐶', '🐱', '🐭', '🐹', '🐰', '🦊', '🐻', '🐼', '🐨', '🐯', '🦁', '🐮', '🐷', '🐸', '🐵', '🙈', '🙉', '🙊', '🐒', '🐔', '🐧', '🐦', '🐤', '🐣', '🐥', '🦆', '🦅', '🦉', '🦇', '🐺', '🐗', '🐴', '🦄', '🐝', '🐛', '🦋', '🐌', '🐞', '🐜', '🪲', '🦗', '🕷️', '🦂', '🐢', '🐍', '🦎', '🦖', '🦕', '🐙', '🦑', '🦐', '🦀', '🐡', '🐠', '🐟', '🐬', '🐳', '🐋', '🦈', '🐊', '🐅', '🐆', '🦓', '🦍', '🦧', '🐘', '🦛', '🦏', '🐪', '🐫', '🦒', '🦘', '🐃', '🐂', '🐄', '🐎', '🐖', '🐏', '🐑', '🦙', '🐐', '🦌', '🐕', '🐈', '🦃', '🦚', '🦜', '🦢', '🦩', '🕊️', '🐇', '🦝', '🦨', '🦡', '🦦', '🦥', '🐁', '🐀', '🐿️', '🦔'],
  },
  {
    name: 'Nature',
    icon: '🌸',
    emojis: ['🌸', '🌹', '🌺', '🌻', '🌼', '🌷', '💐', '🌳', '🌲', '🌴', '🌵', '🌿', '🍀', '🍁', '🍂', '🍃', '🌾', '🌊', '🌈', '☀️', '🌤️', '⛅', '🌥️', '☁️', '🌦️', '🌧️', '⛈️', '🌩️', '🌨️', '❄️', '⛄', '🌬️', '💨', '🌪️', '🌫️', '🌙', '🌛', '🌜', '☄️', '💫', '⭐', '🌟', '✨', '🌞', '🌝', '🌚', '🌑', '🌒', '🌓', '🌔', '🌕', '🌖', '🌗', '🌘', '🪐', '🔥', '💧', '🌐'],
  },
  {
    name: 'Sports',
    icon: '⚽',
    emojis: ['⚽', '🏀', '🏈', '⚾', '🥎', '🎾', '🏐', '🏉', '🥏', '🎱', '🪀', '🏓', '🏸', '🥅', '⛳', '🪁', '🏹', '🎣', '🤿', '🥊', '🥋', '🎽', '🛹', '🛷', '⛸️', '🥌', '🎿', '⛷️', '🏂', '🏋️', '🤼', '🤸', '⛹️', '🤺', '🤾', '🏌️', '🏇', '🧘', '🏆', '🥇', '🥈', '🥉', '🏅', '🎖️'],
  },
  {
    name: 'Hearts',
    icon: '❤️',
    emojis: ['❤️', '🧡', '💛', '💚', '💙', '💜', '🖤', '🤍', '🤎', '💔', '❣️', '💕', '💞', '💓', '💗', '💖', '💘', '💝', '💟', '♥️', '💌', '💋', '💐', '🌹', '🌷', '🌸', '🥀'],
  },
  {
    name: 'Stars & Sparkle',
    icon: '✨',
    emojis: ['⭐', '🌟', '💫', '✨', '🔆', '💥', '🎆', '🎇', '🌠', '🪩', '💎', '🔮', '🎀', '🎁', '🎈', '🎉', '🎊', '🪅', '🏆', '🥇', '🌈', '☀️', '🌞'],
  },
  {
    name: 'Symbols',
    icon: '🔱',
    emojis: ['🔱', '⚜️', '🛡️', '🗡️', '⚔️', '🔰', '🆘', '♻️', '🚫', '✅', '❌', '⭕', '🔘', '🔵', '🔴', '🟠', '🟡', '🟢', '🟣', '🟤', '⚫', '⚪', '🟥', '🟧', '🟨', '🟩', '🟦', '🟪', '🟫', '⬛', '⬜', '💯', '🔥', '💢', '💫', '⚡', '🌀', '✳️', '✴️', '❇️', '♾️', '☯️', '☮️', '🕉️', '✝️', '☪️', '🔯', '🕎', '☸️'],
  },
  {
    name: 'Faces & Emotions',
    icon: '😎',
    emojis: ['😀', '😃', '😄', '😁', '😆', '😅', '🤣', '😂', '🙂', '🙃', '😉', '😊', '😇', '🥰', '😍', '🤩', '😘', '😗', '☺️', '😚', '😙', '🥲', '😋', '😛', '😜', '🤪', '😝', '🤑', '🤗', '🤭', '🤫', '🤔', '🤐', '🤨', '😐', '😑', '😶', '😏', '😒', '🙄', '😬', '🤥', '😌', '😔', '😪', '🤤', '😴', '😷', '🤒', '🤕', '🤢', '🤮', '🤧', '🥵', '🥶', '🥴', '😵', '🤯', '🤠', '🥳', '🥸', '😎', '🤓', '🧐', '😕', '😟', '🙁', '☹️', '😮', '😯', '😲', '😳', '🥺', '😦', '😧', '😨', '😰', '😥', '😢', '😭', '😱', '😖', '😣', '😞', '😓', '😩', '😫', '🥱', '😤', '😡', '😠', '🤬', '😈', '👿', '💀', '☠️', '💩', '🤡', '👹', '👺', '👻', '👽', '👾', '🤖', '🎃', '😺', '😸', '😹', '😻', '😼', '😽', '🙀', '😿', '😾'],
  },
  {
    name: 'Hands & People',
    icon: '👋',
    emojis: ['👋', '🤚', '🖐️', '✋', '🖖', '👌', '🤌', '🤏', '✌️', '🤞', '🤟', '🤘', '🤙', '👈', '👉', '👆', '🖕', '👇', '☝️', '👍', '👎', '✊', '👊', '🤛', '🤜', '👏', '🙌', '👐', '🤲', '🤝', '🙏', '✍️', '💅', '🤳', '💪', '🦾', '🦿', '🦵', '🦶', '👂', '🦻', '👃', '🧠', '🫀', '🫁', '🦷', '🦴', '👀', '👁️', '👅', '👄', '💋'],
  },
  {
    name: 'Tech & Science',
    icon: '💻',
    emojis: ['💻', '🖥️', '📱', '⌨️', '🖱️', '💾', '💿', '📀', '🔋', '💡', '📡', '🛰️', '🔌', '🔭', '🧬', '🧪', '⚗️', '🔬', '💊', '💉', '🩺', '🩻', '🦠', '🧫', '🤖', '👨‍🚀', '🚀', '🛸', '🛰️', '📶', '📳', '📴', '📵', '🔋', '🔌', '🪫'],
  },
  {
    name: 'Education',
    icon: '🎓',
    emojis: ['🎓', '📚', '📖', '✏️', '🖊️', '🖋️', '📝', '🔬', '🧪', '🧬', '🔭', '📐', '📏', '🧮', '📓', '📔', '📕', '📗', '📘', '📙', '🎒', '🖇️', '📌', '📍', '✂️', '🗃️', '🗄️', '🗑️', '🔐', '🔒', '🔓', '🔏', '🔑', '🗝️', '🏫', '🏛️'],
  },
  {
    name: 'Home & Life',
    icon: '🏠',
    emojis: ['🏠', '🏡', '🏘️', '🏚️', '🏗️', '🏢', '🏣', '🏤', '🏥', '🏦', '🏨', '🏪', '🏫', '🏛️', '⛪', '🕌', '🛕', '🕍', '⛺', '🛖', '🏖️', '🛏️', '🛋️', '🚪', '🪑', '🪞', '🪟', '🚿', '🛁', '🚽', '🪠', '🪣', '🧴', '🧼', '🪥', '🪒', '🧽', '🧷', '🧶', '🧵', '🪡', '🪢', '👶', '🍼', '🍽️', '🍴', '🥄', '🔪'],
  },
  {
    name: 'Music',
    icon: '🎵',
    emojis: ['🎵', '🎶', '🎼', '🎤', '🎧', '🎹', '🥁', '🎷', '🎺', '🎸', '🪕', '🎻', '📯', '🎙️', '🎚️', '🎛️', '📻', '🪘', '🪗', '🪈', '🎙️'],
  },
  {
    name: 'Holidays',
    icon: '🎄',
    emojis: ['🎄', '🎅', '🤶', '🧑‍🎄', '🦌', '☃️', '⛄', '❄️', '🎁', '🎉', '🎊', '🎈', '🪅', '🎂', '🕯️', '🕎', '🪔', '🎆', '🎇', '✨', '🧧', '🏮', '🎏', '🎐', '🎑', '🎃', '👻', '🦇', '🕷️', '🕸️', '💀', '☠️', '🍫', '🍬', '🍭', '🐰', '🐣', '🥚', '🌷', '🌸', '🍀', '🪅'],
  },
];

export const DEFAULT_EMOJI_COLLECTION = 'Classic';

// "Pages" is left out of "Files & Books": the artwork has no picture of
// that name, and a tile that can never load helps nobody.
export const FLUENT_ICON_SETS: FluentIconSet[] = [
  {
    name: 'Files & Books',
    icon: '📁',
    icons: icons(['File folder', 'Open file folder', 'Card index dividers', 'Card file box', 'Bookmark', 'Bookmark tabs', 'Memo', 'Newspaper', 'Rolled-up newspaper', 'Page facing up', 'Page with curl', 'Closed book', 'Open book', 'Books', 'Notebook', 'Notebook with decorative cover', 'Ledger', 'Spiral notebook', 'Calendar', 'Spiral calendar', 'Pushpin', 'Round pushpin', 'Paperclip', 'Linked paperclips', 'Green book', 'Blue book', 'Orange book', 'Scroll', 'Wastebasket']),
  },
  {
    name: 'Work & Office',
    icon: '💼',
    icons: icons(['Briefcase', 'Office building', 'Department store', 'Necktie', 'Locked with key', 'Locked', 'Unlocked', 'Key', 'Old key', 'Hammer', 'Wrench', 'Gear', 'Toolbox', 'Clipboard', 'Pencil', 'Black nib', 'Fountain pen', 'Pen', 'Paintbrush', 'Crayon', 'Hammer and wrench', 'Nut and bolt']),
  },
  {
    name: 'Money & Finance',
    icon: '💰',
    icons: icons(['Money bag', 'Dollar banknote', 'Euro banknote', 'Pound banknote', 'Yen banknote', 'Credit card', 'Bank', 'Coin', 'Gem stone', 'Money with wings', 'Chart increasing', 'Chart increasing with yen', 'Chart decreasing', 'Bar chart', 'Receipt', 'Money-mouth face']),
  },
  {
    name: 'Tech',
    icon: '💻',
    icons: icons(['Laptop', 'Desktop computer', 'Mobile phone', 'Mobile phone with arrow', 'Keyboard', 'Computer mouse', 'Floppy disk', 'Optical disk', 'Computer disk', 'Dvd', 'Camera', 'Camera with flash', 'Movie camera', 'Video camera', 'Videocassette', 'Television', 'Radio', 'Telephone', 'Battery', 'Low battery', 'Electric plug', 'Light bulb', 'Flashlight', 'Satellite antenna', 'Joystick']),
  },
  {
    name: 'Travel',
    icon: '✈️',
    icons: icons(['Airplane', 'Airplane departure', 'Airplane arrival', 'Rocket', 'Flying saucer', 'Helicopter', 'Automobile', 'Sport utility vehicle', 'Sports car', 'Pickup truck', 'Bus', 'Trolleybus', 'Minibus', 'Ambulance', 'Fire engine', 'Police car', 'Taxi', 'Motorcycle', 'Motor scooter', 'Bicycle', 'Kick scooter', 'Sailboat', 'Speedboat', 'Ship', 'Ferry', 'Locomotive', 'Bullet train', 'Globe showing Americas', 'Globe showing Europe-Africa', 'Globe showing Asia-Australia', 'World map', 'Luggage', 'Compass', 'Anchor']),
  },
  {
    name: 'Food',
    icon: '🍕',
    icons: icons(['Pizza', 'Hamburger', 'French fries', 'Hot dog', 'Sandwich', 'Taco', 'Burrito', 'Stuffed flatbread', 'Popcorn', 'Pretzel', 'Cut of meat', 'Bacon', 'Poultry leg', 'Meat on bone', 'Cooking', 'Cookie', 'Birthday cake', 'Shortcake', 'Cupcake', 'Doughnut', 'Pie', 'Chocolate bar', 'Candy', 'Lollipop', 'Custard', 'Honey pot', 'Bread', 'Croissant', 'Bagel', 'Pancakes', 'Waffle', 'Cheese wedge', 'Soft ice cream', 'Ice cream', 'Shaved ice']),
  },
  {
    name: 'Fruits',
    icon: '🍎',
    icons: icons(['Red apple', 'Green apple', 'Pear', 'Tangerine', 'Lemon', 'Banana', 'Watermelon', 'Grapes', 'Strawberry', 'Blueberries', 'Melon', 'Cherries', 'Peach', 'Mango', 'Pineapple', 'Coconut', 'Kiwi fruit', 'Tomato', 'Eggplant', 'Avocado', 'Broccoli', 'Leafy green', 'Cucumber', 'Hot pepper', 'Bell pepper', 'Ear of corn', 'Carrot', 'Olive', 'Garlic', 'Onion']),
  },
  {
    name: 'Drinks',
    icon: '☕',
    icons: icons(['Hot beverage', 'Teacup without handle', 'Bubble tea', 'Sake', 'Wine glass', 'Cocktail glass', 'Tropical drink', 'Beer mug', 'Clinking beer mugs', 'Clinking glasses', 'Bottle with popping cork', 'Cup with straw', 'Mate', 'Glass of milk']),
  },
  {
    name: 'Pets & Animals',
    icon: '🐶',
    icons: icons(['Dog face', 'Dog', 'Cat face', 'Cat', 'Mouse face', 'Mouse', 'Hamster', 'Rabbit face', 'Rabbit', 'Fox', 'Bear', 'Polar bear', 'Panda', 'Koala', 'Tiger face', 'Tiger', 'Lion', 'Cow face', 'Cow', 'Pig face', 'Pig', 'Frog', 'Monkey face', 'Monkey', 'Gorilla', 'Chicken', 'Rooster', 'Hatching chick', 'Penguin', 'Bird', 'Eagle', 'Owl', 'Duck', 'Wolf', 'Boar', 'Horse face', 'Horse', 'Unicorn', 'Zebra', 'Deer', 'Elephant', 'Camel', 'Giraffe', 'Honeybee', 'Butterfly', 'Snail', 'Lady beetle', 'Turtle', 'Snake', 'Crocodile', 'T-rex', 'Octopus', 'Tropical fish', 'Fish', 'Dolphin', 'Whale', 'Spouting whale', 'Shark']),
  },
  {
    name: 'Nature',
    icon: '🌸',
    icons: icons(['Cherry blossom', 'Rose', 'Wilted flower', 'Hibiscus', 'Sunflower', 'Blossom', 'Tulip', 'Bouquet', 'Evergreen tree', 'Deciduous tree', 'Palm tree', 'Cactus', 'Herb', 'Shamrock', 'Four leaf clover', 'Maple leaf', 'Fallen leaf', 'Leaf fluttering in wind', 'Sheaf of rice', 'Water wave', 'Rainbow', 'Sun', 'Sun with face', 'Sun behind cloud', 'Crescent moon', 'Full moon', 'New moon face', 'Full moon face', 'Star', 'Glowing star', 'Sparkles', 'Dizzy', 'Comet', 'Cyclone', 'Snowflake', 'Snowman', 'Fire', 'Droplet', 'Volcano', 'Mountain', 'Snow-capped mountain']),
  },
  {
    name: 'Sports',
    icon: '⚽',
    icons: icons(['Soccer ball', 'Basketball', 'American football', 'Baseball', 'Softball', 'Tennis', 'Volleyball', 'Rugby football', 'Pool 8 ball', 'Ping pong', 'Badminton', 'Goal net', 'Bowling', 'Field hockey', 'Ice hockey', 'Cricket game', 'Boxing glove', 'Martial arts uniform', 'Sled', 'Skis', 'Ice skate', 'Curling stone', 'Trophy', '1st place medal', '2nd place medal', '3rd place medal', 'Sports medal', 'Military medal']),
  },
  {
    name: 'Hearts & Stars',
    icon: '❤️',
    icons: icons(['Red heart', 'Orange heart', 'Yellow heart', 'Green heart', 'Blue heart', 'Purple heart', 'Black heart', 'White heart', 'Brown heart', 'Sparkling heart', 'Two hearts', 'Beating heart', 'Growing heart', 'Revolving hearts', 'Heart with arrow', 'Heart with ribbon', 'Heart decoration', 'Heart exclamation', 'Star', 'Glowing star', 'Shooting star', 'Sparkles', 'Dizzy']),
  },
  {
    name: 'Symbols',
    icon: '✨',
    icons: icons(['Light bulb', 'Sparkles', 'Glowing star', 'Crown', 'Gem stone', 'Ribbon', 'Wrapped gift', 'Balloon', 'Party popper', 'Confetti ball', 'Magic wand', 'Crystal ball', 'Fire', 'Snowflake', 'Bell', 'Bellhop bell', 'Megaphone', 'Loudspeaker', 'Trophy']),
  },
  {
    name: 'Faces',
    icon: '😎',
    icons: icons(['Grinning face', 'Smiling face with sunglasses', 'Star-struck', 'Smiling face with heart-eyes', 'Face with monocle', 'Thinking face', 'Nerd face', 'Partying face', 'Cowboy hat face', 'Disguised face', 'Robot', 'Alien', 'Ghost', 'Skull', 'Jack-o-lantern', 'Clown face', 'Smiling face with halo']),
  },
  {
    name: 'Music',
    icon: '🎵',
    icons: icons(['Musical note', 'Musical notes', 'Musical score', 'Microphone', 'Headphone', 'Musical keyboard', 'Drum', 'Saxophone', 'Trumpet', 'Guitar', 'Banjo', 'Violin', 'Postal horn', 'Studio microphone', 'Level slider', 'Control knobs', 'Radio']),
  },
];

export const DEFAULT_FLUENT_ICON_SET = 'Files & Books';

export const THEME_COLORS: ThemeColor[] = [
  { label: 'Slate', color: '#475569' },
  { label: 'Blue', color: '#1a73e8' },
  { label: 'Sky', color: '#0ea5e9' },
  { label: 'Cyan', color: '#06b6d4' },
  { label: 'Teal', color: '#0d9488' },
  { label: 'Emerald', color: '#059669' },
  { label: 'Green', color: '#16a34a' },
  { label: 'Lime', color: '#65a30d' },
  { label: 'Yellow', color: '#ca8a04' },
  { label: 'Amber', color: '#d97706' },
  { label: 'Orange', color: '#ea580c' },
  { label: 'Red', color: '#dc2626' },
  { label: 'Rose', color: '#e11d48' },
  { label: 'Pink', color: '#db2777' },
  { label: 'Fuchsia', color: '#c026d3' },
  { label: 'Violet', color: '#7c3aed' },
  { label: 'Indigo', color: '#4f46e5' },
  { label: 'Purple', color: '#9333ea' },
];

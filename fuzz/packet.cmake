brevora_fuzz(packet mail)

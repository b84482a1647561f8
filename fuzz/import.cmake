brevora_fuzz(import mail msgbase platform)
